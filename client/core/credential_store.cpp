/*
 * Keeps one secret byte string outside the program, either in a file or in the system keychain
 * through QtKeychain, with createDefault choosing between them from the environment. The file
 * store writes an owner-only temporary file and renames it into place. The keychain store runs its
 * operations one at a time from a queue: enqueue starts the head when idle, and each job's
 * finished handler calls finish, which drops the head and starts the next. A keychain failure
 * other than a missing entry sets m_fallback, after which queued operations go to the file.
 */
#include "client/core/credential_store.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace veltora::core {

namespace {
constexpr const char *kFileName = "renewal-credential";
constexpr const char *kKeychainKey = "renewal-credential";
constexpr int kFlushLimitMs = 5000;
} // namespace

QString CredentialStore::defaultFilePath()
{
    const QString dir = qEnvironmentVariable("VELTORA_CREDENTIAL_DIR");
    // An empty or unset VELTORA_CREDENTIAL_DIR selects the application data folder; the file name
    // is the same either way.
    const QString base = dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : dir;
    return QDir(base).filePath(QString::fromLatin1(kFileName));
}

CredentialStore *CredentialStore::createDefault(QObject *parent)
{
    if (!qEnvironmentVariableIsEmpty("VELTORA_CREDENTIAL_DIR"))
        return new FileCredentialStore(defaultFilePath(), parent);
    const QString service = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Veltora")
                                                                          : QCoreApplication::applicationName();
    // The fallback file is the same path a file-only store would use, so a credential written by a
    // run without keychain can still be loaded.
    return new KeychainCredentialStore(service, QString::fromLatin1(kKeychainKey), defaultFilePath(), parent);
}

// --- file ---

FileCredentialStore::FileCredentialStore(const QString &path, QObject *parent)
    : CredentialStore(parent)
    , m_path(path)
{
}

QByteArray FileCredentialStore::readNow() const
{
    QFile file(m_path);
    // A missing or unreadable file reads as an empty byte array, the same answer as no credential.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool FileCredentialStore::writeNow(const QByteArray &secret)
{
    const QFileInfo info(m_path);
    QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral(".")))
            return false;
        // Permissions are set only on the innermost folder and only when this call created it; an
        // existing folder keeps its own.
        QFile::setPermissions(dir.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Created owner-only from the first byte, then moved over the old one.
    const QString temp = m_path + QStringLiteral(".new");
    // A leftover temporary file from an earlier failed write would make the NewOnly open below
    // fail.
    QFile::remove(temp);
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // A short write or a failed flush both count as failure, and the partial temporary file is
    // removed.
    const bool written = file.write(secret) == secret.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(temp);
        return false;
    }
    // QFile::rename does not replace an existing file, so the old one is removed first.
    QFile::remove(m_path);
    if (!QFile::rename(temp, m_path)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

void FileCredentialStore::removeNow()
{
    QFile::remove(m_path);
}

void FileCredentialStore::load(LoadCallback done)
{
    // The file is read now, so the callback gets the content as it was at call time; the zero
    // timer is bound to this store and never fires if the store is destroyed first.
    const QByteArray secret = readNow();
    // Answered later, as a keychain would: callers never depend on a synchronous answer.
    QTimer::singleShot(0, this, [done, secret] { done(secret); });
}

void FileCredentialStore::save(const QByteArray &secret)
{
    if (!writeNow(secret))
        qWarning("Veltora : impossible d'enregistrer l'identifiant de session sur le disque.");
}

void FileCredentialStore::remove()
{
    removeNow();
}

// --- keychain ---

KeychainCredentialStore::KeychainCredentialStore(const QString &service, const QString &key,
                                                 const QString &fallbackPath, QObject *parent)
    : CredentialStore(parent)
    , m_service(service)
    , m_key(key)
    , m_file(fallbackPath)
{
}

KeychainCredentialStore::~KeychainCredentialStore()
{
    flush();
}

void KeychainCredentialStore::load(LoadCallback done)
{
    enqueue({Op::Kind::Load, {}, std::move(done)});
}

void KeychainCredentialStore::save(const QByteArray &secret)
{
    // Only the newest value matters: a save still waiting is replaced.
    if (!m_queue.isEmpty() && m_queue.size() > (m_running ? 1 : 0) && m_queue.last().kind != Op::Kind::Load) {
        m_queue.last() = {Op::Kind::Save, secret, {}};
        return;
    }
    enqueue({Op::Kind::Save, secret, {}});
}

void KeychainCredentialStore::remove()
{
    if (!m_queue.isEmpty() && m_queue.size() > (m_running ? 1 : 0) && m_queue.last().kind != Op::Kind::Load) {
        // Same rule as save: a Save or Remove still waiting is replaced by this Remove, so that
        // Save is never written.
        m_queue.last() = {Op::Kind::Remove, {}, {}};
        return;
    }
    enqueue({Op::Kind::Remove, {}, {}});
}

void KeychainCredentialStore::enqueue(Op op)
{
    m_queue.append(std::move(op));
    if (!m_running)
        next();
}

void KeychainCredentialStore::next()
{
    if (m_queue.isEmpty()) {
        // Clearing m_running here ends flush's wait and lets the next enqueue start at once.
        m_running = false;
        return;
    }
    m_running = true;
    const Op &op = m_queue.first();

    if (m_fallback) {
        // The keychain already failed in this run: the file alone, answered from the event loop.
        QTimer::singleShot(0, this, [this] {
            Op current = m_queue.first();
            switch (current.kind) {
            case Op::Kind::Load: current.done(m_file.readNow()); break;
            case Op::Kind::Save: m_file.save(current.secret); break;
            case Op::Kind::Remove: m_file.removeNow(); break;
            }
            finish();
        });
        return;
    }

    switch (op.kind) {
    case Op::Kind::Load: {
        auto *job = new QKeychain::ReadPasswordJob(m_service, this);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(m_key);
        connect(job, &QKeychain::Job::finished, this, [this, job] {
            Op current = m_queue.first();
            if (job->error() == QKeychain::NoError) {
                current.done(job->binaryData());
            } else {
                // Not found there (a credential of a run without keychain) or no keychain at all.
                if (job->error() != QKeychain::EntryNotFound)
                    m_fallback = true;
                current.done(m_file.readNow());
            }
            finish();
        });
        job->start();
        break;
    }
    case Op::Kind::Save: {
        auto *job = new QKeychain::WritePasswordJob(m_service, this);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(m_key);
        job->setBinaryData(op.secret);
        connect(job, &QKeychain::Job::finished, this, [this, job] {
            const Op current = m_queue.first();
            if (job->error() == QKeychain::NoError) {
                // After a keychain write succeeds, any file copy is removed, so only the keychain
                // holds the credential.
                m_file.removeNow();
            } else {
                m_fallback = true;
                m_file.save(current.secret);
            }
            finish();
        });
        job->start();
        break;
    }
    case Op::Kind::Remove: {
        // The file goes whatever the keychain says: logout must not leave a credential behind.
        m_file.removeNow();
        auto *job = new QKeychain::DeletePasswordJob(m_service, this);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(m_key);
        connect(job, &QKeychain::Job::finished, this, [this, job] {
            // Deleting an entry that does not exist is not a failure and keeps the keychain in
            // use.
            if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
                m_fallback = true;
            finish();
        });
        job->start();
        break;
    }
    }
}

void KeychainCredentialStore::finish()
{
    if (!m_queue.isEmpty())
        m_queue.removeFirst();
    next();
}

void KeychainCredentialStore::flush()
{
    if (!m_running && m_queue.isEmpty())
        return;
    QEventLoop loop;
    QDeadlineTimer deadline(kFlushLimitMs);
    // Jobs and zero timers only complete through the event loop, so it is pumped in 50 ms slices,
    // without user input, until the queue is empty or 5000 ms pass.
    while ((m_running || !m_queue.isEmpty()) && !deadline.hasExpired())
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents, 50);
}

} // namespace veltora::core

#include "moc_credential_store.cpp"
