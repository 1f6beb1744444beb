#pragma once

#include "client/treasury/treasury_store.h"

#include <QJsonObject>

#include "client/frame/kit/modal_dialog.h"

class QLabel;
class QStackedWidget;
class QTableWidget;

namespace veltora::treasury {

// "Importer un relevé bancaire": choose or drop a file, the service reads it, the preview shows
// what it found and how sure it is, and only "Importer" records the lines.
class ImportDialog : public kit::ModalDialog
{
    Q_OBJECT
public:
    enum class State { Choice, Analysing, Failed, Preview };

    ImportDialog(TreasuryStore *store, const Place &place, QWidget *parent = nullptr);

    using PickFile = std::function<QString(QWidget *parent, const QString &filter)>;
    void setPickFile(PickFile pick) { m_pickFile = std::move(pick); }

    State state() const { return m_state; }
    // A file read from disk (the browse button and drops come here).
    void chooseFile(const QString &path);
    // The file as bytes, with the type the system gives it.
    void analyse(const QString &fileName, const QByteArray &bytes, const QString &mimeType);

    QLabel *errorLabel() const { return m_error; }
    QLabel *bannerLabel() const { return m_banner; }
    QTableWidget *previewTable() const { return m_preview; }
    QPushButton *importButton() const { return m_importButton; }
    QWidget *infoBlock() const { return m_info; }
    QJsonObject analysis() const { return m_analysis; }

signals:
    void imported(int imported, int skipped);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setState(State state);
    void fail(const QString &text);
    void showPreview(const QJsonObject &analysis);
    void confirm();

    TreasuryStore *m_store;
    Place m_place;
    PickFile m_pickFile;
    State m_state = State::Choice;
    QJsonObject m_analysis;

    QStackedWidget *m_pages;
    QLabel *m_fileName;
    QLabel *m_error;
    QLabel *m_banner;
    QWidget *m_info;
    QLabel *m_infoText;
    QLabel *m_listTitle;
    QTableWidget *m_preview;
    QPushButton *m_cancel;
    QPushButton *m_change;
    QPushButton *m_importButton;
    QPushButton *m_retry;
};

} // namespace veltora::treasury
