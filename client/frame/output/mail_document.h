#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace veltora::output {

// The e-mail that carries a document: its HTML body with the optional personal message, and
// the request sent to the service.
class MailDocument
{
public:
    static constexpr const char *kMarker = "<!--CUSTOM_MESSAGE-->";
    static constexpr const char *kRecipientRequired = "L'adresse e-mail du destinataire est requise.";
    static constexpr const char *kSendFailed = "L'envoi a échoué. Vérifiez la configuration SMTP ou réessayez.";

    struct Request
    {
        QString to;
        QString subject;
        QString html;
        QJsonObject toJson() const;
    };

    // &, <, >, " and ' as entities: every value we put into HTML goes through here.
    static QString escape(const QString &text);
    // Escaped, with each line break (\n, \r\n or \r) as <br>.
    static QString escapeMultiline(const QString &text);

    // The highlighted block for a personal message; empty when the message is blank.
    static QString messageBlock(const QString &message);
    // The body with the marker replaced by the message block (or by nothing).
    static QString composeBody(const QString &bodyHtml, const QString &message);

    // The request, or nothing when the trimmed recipient is empty (then `error` says why).
    static std::optional<Request> request(const QString &to, const QString &subject, const QString &bodyHtml,
                                          const QString &message, QString *error = nullptr);
};

} // namespace veltora::output
