/*
 * Connects one page-header button to a download of the selected year's FEC file. The constructor
 * hides the button and routes its clicks to download(). setYear() stores the year and calls
 * refresh(), which shows the button only when the company's accounting zone is offered and a year
 * is set. download() sets m_pending before the request so further clicks are ignored. The reply
 * callback clears m_pending, then either reports the error in m_errors or passes the body to the
 * save facility.
 */
#include "client/accounting/views/fec_export_action.h"

#include "client/accounting/rules/fec_export.h"
#include "client/core/api_client.h"
#include "client/frame/context/company_context.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/nav/views/view_registry.h"
#include "client/frame/output/views/save_facility.h"

#include <QPushButton>

namespace veltora::accounting {

FecExportAction::FecExportAction(kit::PageHeader *header, QWidget *page, kit::InlineMessage *errors)
    : QObject(page)
    , m_page(page)
    , m_errors(errors)
    , m_button(header->addAction(QStringLiteral("Exporter le FEC")))
{
    // Hidden until refresh() finds a company whose zone is offered and a year above zero.
    m_button->setVisible(false);
    connect(m_button, &QPushButton::clicked, this, &FecExportAction::download);
}

void FecExportAction::setYear(int year)
{
    m_year = year;
    refresh();
}

void FecExportAction::refresh()
{
    // The context is looked up only while the pointer is empty. Because it is a QPointer, it
    // becomes null if the context is destroyed, so the next refresh() searches again and connects
    // to the new one.
    if (!m_context) {
        m_context = frame::findHolder<frame::CompanyContext>(m_page);
        if (m_context)
            connect(m_context, &frame::CompanyContext::changed, this, &FecExportAction::refresh);
    }
    const bool france = m_context && m_context->company()
        && fec_export::offered(m_context->company()->value(QStringLiteral("accountingZone")).toString());
    m_button->setVisible(france && m_year > 0);
    // The button stays disabled while a download runs; download() and its callback both call
    // refresh() to switch this.
    m_button->setEnabled(!m_pending);
}

void FecExportAction::download()
{
    core::ApiClient *client = core::ApiClient::current();
    if (!client || m_year <= 0 || m_pending)
        return;
    m_pending = true;
    refresh();
    // The year is copied into the callback so the reply is named after the year that was
    // requested, even if setYear() changes m_year meanwhile.
    const int year = m_year;
    core::RequestOptions options;
    options.params = {{QStringLiteral("year"), QString::number(year)}};
    client->get(QStringLiteral("/accounting/fec"), this, [this, year](const core::ApiReply &reply) {
        m_pending = false;
        refresh();
        if (!reply.ok) {
            m_errors->setMessage(kit::MessageKind::Error, reply.error.displayText(QString::fromUtf8(kFailed)));
            return;
        }
        // fileName() receives the Content-Disposition header and a default built from the year,
        // for example FEC-2024.txt for 2024.
        const QString name = fec_export::fileName(reply.header("Content-Disposition"), QStringLiteral("FEC-%1.txt").arg(year));
        const output::SaveFacility::Result saved = output::SaveFacility::save(m_page, reply.body, name, false);
        // Only the Failed outcome is reported; any other outcome of the save leaves the message
        // untouched.
        if (saved.outcome == output::SaveFacility::Outcome::Failed)
            m_errors->setMessage(kit::MessageKind::Error, saved.error.isEmpty() ? QString::fromUtf8(kFailed) : saved.error);
    }, options);
}

} // namespace veltora::accounting

#include "moc_fec_export_action.cpp"
