#pragma once

#include "client/auth/rules/registration.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
#include <QNetworkReply>
class QPushButton;
class QStackedWidget;

namespace veltora::core {
class Session;
class SessionProvider;
}
namespace veltora::frame {
class Router;
}
namespace veltora::kit {
class FormField;
class InlineMessage;
class LoadingState;
}

namespace veltora::auth {

class BusyButton;
class CountryPicker;
class StepBar;

// /auth/register/form: the kind of account (unless the address gives it), the details, then the
// call; a refusal shows the service's message on the details again.
class RegisterPage : public QWidget
{
    Q_OBJECT
public:
    enum class Step { Type, Details, Submitting };

    RegisterPage(core::Session *session, frame::Router *router, const QString &type, QWidget *parent = nullptr);
    ~RegisterPage() override;

    // Address of the IP-geolocation service asked for a first guess of the country; empty (the
    // default) asks nobody. It sends the user's address to an outside party, so it is opt-in.
    static void setGeolocationUrl(const QString &url);
    static QString geolocationUrl();

    Step step() const { return m_step; }
    QString accountType() const { return m_type; }
    void chooseType(const QString &type);
    void submit();
    RegistrationForm form() const;

    // For tests and screenshots.
    QLineEdit *field(const QString &name) const;
    QComboBox *sizeBox() const { return m_size; }
    CountryPicker *countryPicker() const { return m_country; }
    QLineEdit *idNumberField() const { return m_idNumber; }
    QString idNumberLabel() const;
    QStringList summaryLines() const;
    QString errorText() const;
    QString headingText() const;
    QPushButton *submitButton() const;
    // The field a refusal marked (its error under it), or null.
    QWidget *markedField() const { return m_marked; }
    QPushButton *backButton() const { return m_back; }
    StepBar *stepBar() const { return m_bar; }
    bool geolocationPending() const { return m_geo != nullptr; }

private:
    QWidget *buildTypeStep();
    QWidget *buildDetailsStep();
    QWidget *buildSubmittingStep();
    void showStep(Step step);
    void applyType();
    void onCountryChanged();
    void startGeolocation();

    QPointer<core::Session> m_session;
    core::SessionProvider *m_provider;
    QPointer<frame::Router> m_router;
    QString m_type;
    bool m_typeFromAddress = false;
    Step m_step = Step::Type;
    IdNumber m_idKind = IdNumber::None;

    StepBar *m_bar = nullptr;
    QStackedWidget *m_steps = nullptr;
    QWidget *m_typeStep = nullptr;
    QWidget *m_details = nullptr;
    QWidget *m_submitting = nullptr;
    QLabel *m_heading = nullptr;
    QPushButton *m_back = nullptr;
    QLineEdit *m_firstName = nullptr;
    QLineEdit *m_lastName = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_companyName = nullptr;
    QComboBox *m_size = nullptr;
    QLineEdit *m_secteur = nullptr;
    QLineEdit *m_cabinetName = nullptr;
    kit::FormField *m_companyField = nullptr;
    kit::FormField *m_sizeField = nullptr;
    kit::FormField *m_secteurField = nullptr;
    kit::FormField *m_cabinetField = nullptr;
    CountryPicker *m_country = nullptr;
    QWidget *m_summary = nullptr;
    QList<QLabel *> m_summaryLines;
    QWidget *m_idField = nullptr;
    QLabel *m_idLabel = nullptr;
    QLineEdit *m_idNumber = nullptr;
    QLabel *m_idNote = nullptr;
    kit::InlineMessage *m_error = nullptr;
    QPointer<QWidget> m_marked;
    void markRefusedField(const QString &code, const QString &text);
    void clearMarkedField();
    BusyButton *m_submit = nullptr;
    QString m_siren, m_siret, m_niu;

    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_geo;
};

} // namespace veltora::auth
