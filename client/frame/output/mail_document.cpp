/*
 * Builds the e-mail that carries a document. The personal message is escaped, line breaks become
 * tags, and it is wrapped in a highlighted block. That block replaces the marker in the HTML body.
 * The whole thing becomes a request with a trimmed recipient, or nothing when the recipient is
 * blank.
 */
#include "client/frame/output/mail_document.h"

namespace veltora::output {

QJsonObject MailDocument::Request::toJson() const
{
    return {{QStringLiteral("to"), to}, {QStringLiteral("subject"), subject}, {QStringLiteral("html"), html}};
}

QString MailDocument::escape(const QString &text)
{
    // Qt's escape covers &, <, > and "; the apostrophe is added here.
    QString out = text.toHtmlEscaped();
    out.replace(u'\'', QStringLiteral("&#39;"));
    return out;
}

QString MailDocument::escapeMultiline(const QString &text)
{
    QString normalized = text;
    // CRLF is turned into LF before lone CRs, so "a\r\nb\rc" gives "a<br>b<br>c" and not two
    // breaks for the first.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    // Escaping comes first so the <br> tags added afterwards stay markup.
    return escape(normalized).replace(u'\n', QStringLiteral("<br>"));
}

QString MailDocument::messageBlock(const QString &message)
{
    // A message of only spaces or line breaks gives no block at all.
    if (message.trimmed().isEmpty())
        return {};
    return QStringLiteral("<div style=\"background:#f0fdf4;border-left:4px solid #16a34a;padding:12px 16px;"
                          "margin:0 0 16px 0;border-radius:4px;color:#14532d;font-size:14px;line-height:1.5\">")
        + escapeMultiline(message) + QStringLiteral("</div>");
}

QString MailDocument::composeBody(const QString &bodyHtml, const QString &message)
{
    QString body = bodyHtml;
    // Every occurrence of the marker is replaced; a body without the marker drops the message
    // silently.
    return body.replace(QString::fromLatin1(kMarker), messageBlock(message));
}

std::optional<MailDocument::Request> MailDocument::request(const QString &to, const QString &subject,
                                                           const QString &bodyHtml, const QString &message,
                                                           QString *error)
{
    if (to.trimmed().isEmpty()) {
        // The error is written only when the caller passed somewhere to put it.
        if (error)
            *error = QString::fromUtf8(kRecipientRequired);
        return std::nullopt;
    }
    // The recipient and subject are trimmed, but the HTML body is sent as composed.
    return Request{to.trimmed(), subject.trimmed(), composeBody(bodyHtml, message)};
}

} // namespace veltora::output
