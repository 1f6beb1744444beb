#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace veltora::core {

// Where the renewal credential (the service's cookie) outlives the program. Its content is a
// secret: it never goes to the local settings or to a log. Operations finish in the order they
// were asked; load answers through a callback because a keychain answers asynchronously.
class CredentialStore : public QObject
{
    Q_OBJECT
public:
    using LoadCallback = std::function<void(const QByteArray &secret)>;

    explicit CredentialStore(QObject *parent = nullptr) : QObject(parent) {}

    virtual void load(LoadCallback done) = 0;
    virtual void save(const QByteArray &secret) = 0;
    virtual void remove() = 0;
    // Waits until every operation asked so far has finished (used before the program ends).
    virtual void flush() {}

    // The store of this user: the system keychain, or an owner-only file in the application's
    // data folder where no keychain answers. VELTORA_CREDENTIAL_DIR keeps it in that folder's
    // file instead (tests, screenshots, automation).
    static CredentialStore *createDefault(QObject *parent = nullptr);
    static QString defaultFilePath();
};

// An owner-only (0600) file; the folder is made owner-only too. Writes replace the file whole.
class FileCredentialStore : public CredentialStore
{
    Q_OBJECT
public:
    explicit FileCredentialStore(const QString &path, QObject *parent = nullptr);

    void load(LoadCallback done) override;
    void save(const QByteArray &secret) override;
    void remove() override;

    QString path() const { return m_path; }
    QByteArray readNow() const;
    bool writeNow(const QByteArray &secret);
    void removeNow();

private:
    QString m_path;
};

// The system keychain (QtKeychain), falling back to the file when the keychain fails (no secret
// service running, access refused). A credential found only in the file is still read.
class KeychainCredentialStore : public CredentialStore
{
    Q_OBJECT
public:
    KeychainCredentialStore(const QString &service, const QString &key, const QString &fallbackPath,
                            QObject *parent = nullptr);
    ~KeychainCredentialStore() override;

    void load(LoadCallback done) override;
    void save(const QByteArray &secret) override;
    void remove() override;
    void flush() override;

    // True once the keychain failed and the file took over.
    bool usingFallback() const { return m_fallback; }

private:
    struct Op
    {
        enum class Kind { Load, Save, Remove } kind;
        QByteArray secret;
        LoadCallback done;
    };
    void enqueue(Op op);
    void next();
    void finish();

    QString m_service;
    QString m_key;
    FileCredentialStore m_file;
    QList<Op> m_queue;
    bool m_running = false;
    bool m_fallback = false;
};

} // namespace veltora::core
