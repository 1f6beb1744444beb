/*
 * Recognises the format of an uploaded bank statement and reads two of them: OFX or QFX through
 * libofx into a Statement, and PDF through poppler into plain text. The OFX path writes the bytes
 * to a temporary file because the library reads from a path, then registers three callbacks that
 * fill one Statement through the void pointer during a single parse held under a process-wide
 * lock. After the parse the lines are sorted by date and, when a ledger balance was given, the
 * opening balance is derived from it.
 */
#include "service/treasury/statement_files.h"

#include <QDateTime>
#include <QMutex>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <libofx/libofx.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

namespace veltora::service::treasury {

using domain::treasury::Statement;
using domain::treasury::StatementLine;

StatementFormat sniffStatement(const QByteArray &bytes)
{
    // PDF is decided by its header before anything else.
    if (bytes.startsWith("%PDF-"))
        return StatementFormat::Pdf;
    // OFX markers are searched only in the first 4096 bytes, upper-cased, so lower-case headers
    // match too.
    const QByteArray head = bytes.left(4096).toUpper();
    if (head.contains("OFXHEADER") || head.contains("<OFX>"))
        return StatementFormat::Ofx;
    // Empty input, or a null byte anywhere, is never taken as CSV.
    if (bytes.isEmpty() || bytes.contains('\0'))
        return StatementFormat::Unknown;
    // Text: no control bytes besides tabs and line ends.
    for (const char ch : bytes.left(65536)) {
        const auto c = static_cast<unsigned char>(ch);
        // Only the first 64 KiB are scanned for control bytes.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return StatementFormat::Unknown;
    }
    return StatementFormat::Csv;
}

namespace {

// libofx keeps global state and prints through globals: one reading at a time.
QMutex &ofxLock()
{
    static QMutex lock;
    return lock;
}

QString ofxText(const char *text)
{
    // OFX 1 files are mostly Windows-1252; libofx passes the bytes on.
    const QByteArray bytes(text);
    // UTF-8 is tried first; when it fails, the same bytes are read as Latin-1, which accepts any
    // byte. The result is simplified.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    return (utf8.hasError() ? QString::fromLatin1(bytes) : decoded).simplified();
}

QDate ofxDate(time_t when)
{
    // libofx gives noon of the day when the file gives only a date, in local time.
    return QDateTime::fromSecsSinceEpoch(qint64(when)).date();
}

// Rounded, not truncated: 19.99 may arrive as 19.98999…, which times 100 rounds to 1999 instead of
// 1998.
qint64 ofxCents(double amount)
{
    return qint64(std::llround(amount * 100.0));
}

int onAccount(const OfxAccountData data, void *out)
{
    auto *s = static_cast<Statement *>(out);
    if (data.account_id_valid)
        s->accountNumber = QString::fromLatin1(data.account_number[0] ? data.account_number : data.account_id).trimmed();
    if (data.currency_valid)
        s->currency = QString::fromLatin1(data.currency).trimmed();
    if (data.bank_id[0])
        s->bankName = QString::fromLatin1(data.bank_id).trimmed();
    return 0;
}

int onTransaction(const OfxTransactionData data, void *out)
{
    auto *s = static_cast<Statement *>(out);
    // A line missing its amount or date is counted as unread rather than dropped silently.
    if (!data.amount_valid || !data.date_posted_valid) {
        ++s->unreadRows;
        return 0;
    }
    StatementLine line;
    line.date = ofxDate(data.date_posted);
    QString label = data.name_valid ? ofxText(data.name) : QString();
    if (data.memo_valid) {
        const QString memo = ofxText(data.memo);
        if (label.isEmpty())
            label = memo;
        else if (!memo.isEmpty() && !label.contains(memo))
            label += QStringLiteral(" ") + memo;
    }
    line.label = label;
    const qint64 cents = ofxCents(data.amount);
    (cents < 0 ? line.debit : line.credit) = qAbs(cents);
    if (data.fi_id_valid)
        line.bankId = QString::fromLatin1(data.fi_id).trimmed();
    // Zero-amount lines are counted as unread, not listed.
    if (cents == 0)
        ++s->unreadRows;
    else
        s->lines.append(line);
    return 0;
}

int onStatement(const OfxStatementData data, void *out)
{
    auto *s = static_cast<Statement *>(out);
    if (data.ledger_balance_valid)
        s->closingBalance = ofxCents(data.ledger_balance);
    if (data.date_start_valid)
        s->periodStart = ofxDate(data.date_start);
    if (data.date_end_valid)
        s->periodEnd = ofxDate(data.date_end);
    // The statement's currency is used only when the account callback gave none.
    if (data.currency_valid && s->currency.isEmpty())
        s->currency = QString::fromLatin1(data.currency).trimmed();
    return 0;
}

} // namespace

std::optional<Statement> readOfxStatement(const QByteArray &bytes)
{
    QTemporaryFile file;
    // Any failure to write the temporary copy gives no statement.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return std::nullopt;
    Statement s;
    // A header containing "INTU." marks the provider as QFX.
    s.provider = bytes.left(4096).toUpper().contains("INTU.") ? QStringLiteral("QFX") : QStringLiteral("OFX");
    {
        QMutexLocker locker(&ofxLock());
        // Message flags are library globals, so they are reset on each parse, inside the lock.
        ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg = ofx_DEBUG5_msg = 0;
        ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
        LibofxContextPtr ctx = libofx_get_new_context();
        ofx_set_account_cb(ctx, onAccount, &s);
        ofx_set_transaction_cb(ctx, onTransaction, &s);
        ofx_set_statement_cb(ctx, onStatement, &s);
        const QByteArray path = file.fileName().toLocal8Bit();
        libofx_proc_file(ctx, path.constData(), AUTODETECT);
        libofx_free_context(ctx);
    }
    // Lines in date order, as the other formats give them.
    std::stable_sort(s.lines.begin(), s.lines.end(), [](const StatementLine &a, const StatementLine &b) { return a.date < b.date; });
    // A parse that yielded no balance, no line and no account number is treated as not an OFX
    // file.
    if (!s.closingBalance && s.lines.isEmpty() && s.accountNumber.isEmpty())
        return std::nullopt;
    // Opening balance is closing minus the sum of line amounts: closing 50000 with lines summing
    // to 15000 gives 35000.
    if (s.closingBalance) {
        qint64 sum = 0;
        for (const StatementLine &l : s.lines)
            sum += l.amount();
        // OFX states the ledger balance at the end; the opening follows from it.
        s.openingBalance = *s.closingBalance - sum;
    }
    return s;
}

std::optional<QString> pdfText(const QByteArray &bytes)
{
    // The static initialiser installs the silent error handler only once, on the first call.
    static const bool quiet = [] {
        poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr);
        return true;
    }();
    Q_UNUSED(quiet);
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(bytes.constData(), int(bytes.size())));
    // A file poppler cannot load, or one that is locked, gives none.
    if (!doc || doc->is_locked())
        return std::nullopt;
    QString text;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        // A page that cannot be created is skipped; every page that can is followed by a newline.
        if (!page)
            continue;
        const poppler::byte_array utf8 = page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8();
        text += QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace veltora::service::treasury
