#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace veltora::core {

class HealthCheck;
class LocalSettings;

// Full-window dialog asking for the service address at first launch (and from the settings entry
// "Connexion serveur"). Tests the address, stores it, then asks the host for a controlled restart.
class ServerDialog : public QWidget
{
    Q_OBJECT
public:
    // First launch: the welcome page. Settings: the "Connexion serveur" tab, which shows the
    // address in use (`inUse`) and lets the user change it.
    enum class Mode { FirstLaunch, Settings };
    explicit ServerDialog(LocalSettings &settings, QWidget *parent = nullptr, Mode mode = Mode::FirstLaunch,
                          const QString &inUse = {});

    void setHealthTimeoutMs(int ms);
    void setRestartDelayMs(int ms) { m_restartDelayMs = ms; }

    // For tests and screenshots.
    QLineEdit *field() const { return m_field; }
    QPushButton *submitButton() const { return m_submit; }
    QString errorText() const;
    QString successText() const;
    QString inUseText() const;
    bool busy() const { return m_busy; }

    void submit();

signals:
    // The address is stored; the host rebuilds the API client and the root on it.
    void connected(const QString &baseUrl);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setBusy(bool busy);
    void showError(const QString &text);
    void showSuccess(const QString &text);

    LocalSettings &m_settings;
    HealthCheck *m_check;
    QLineEdit *m_field;
    QPushButton *m_submit;
    QLabel *m_error;
    QLabel *m_success;
    QString m_pendingBase;
    bool m_busy = false;
    int m_restartDelayMs = 800;
    Mode m_mode = Mode::FirstLaunch;
};

} // namespace veltora::core
