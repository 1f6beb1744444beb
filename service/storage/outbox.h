#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace veltora::service {

class Connection;

// Mail and SMS are never sent: they are written here, for whoever runs the service to read
// (`veltora-service outbox`) and for tests.
namespace outbox {

struct Message
{
    QString kind;        // "mail" or "sms"
    QString recipient;
    QString subject;     // mail only
    QString body;        // plain text
    QString html;        // mail only, optional
    QString companyId;   // optional
    QJsonObject meta;    // links, codes… whatever the sender wants a reader to find
};

qint64 add(Connection &c, const Message &m);
// Each entry as one JSON object: id, kind, to, subject, body, html, companyId, meta, createdAt.
QList<QJsonObject> list(Connection &c);

} // namespace outbox
} // namespace veltora::service
