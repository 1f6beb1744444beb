#pragma once

#include <QObject>
#include <QPointer>

class QPushButton;
class QWidget;

namespace veltora::kit {
class PageHeader;
class InlineMessage;
}
namespace veltora::frame {
class CompanyContext;
}

namespace veltora::accounting {

// "Exporter le FEC" in a page header: shown for companies of the FRANCE zone while a fiscal
// year is selected; downloads the year's audit file from the service and offers it through the
// save facility under the service's file name. Failures go to the page's inline message.
class FecExportAction : public QObject
{
    Q_OBJECT
public:
    FecExportAction(kit::PageHeader *header, QWidget *page, kit::InlineMessage *errors);

    // The selected year's number (0: none); the page calls it whenever its state changes.
    void setYear(int year);
    QPushButton *button() const { return m_button; }

    static constexpr const char *kFailed = "Erreur lors de l'export du FEC.";

private:
    void refresh();
    void download();

    QWidget *m_page;
    kit::InlineMessage *m_errors;
    QPushButton *m_button;
    QPointer<frame::CompanyContext> m_context;
    int m_year = 0;
    bool m_pending = false;
};

} // namespace veltora::accounting
