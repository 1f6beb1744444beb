/*
 * Runs the bank-statement import dialog as four pages in a stacked widget, shown in the order
 * Choice, Analysing, Failed, Preview. A file picked or dropped is read, checked for type and sent
 * to TreasuryStore::analyseStatement. A failed reply or an empty transaction list leads to the
 * Failed page. A usable analysis is kept in m_analysis and drawn as a banner, an info block and a
 * line table. "Importer" sends that stored analysis back through confirmImport, emits the imported
 * and skipped counts and closes the dialog.
 */
#include "client/treasury/import_dialog.h"

#include "client/frame/kit/labels.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/theme.h"
#include "domain/calendar/french_date.h"
#include "domain/money/money.h"
#include "domain/treasury/treasury_texts.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltora::treasury {

using namespace domain::treasury;

namespace {

QString amountText(const QJsonValue &v, const QString &currency)
{
    // A missing or null amount gives an empty string, so the debit, credit or balance cell stays
    // blank and uncoloured in the preview.
    if (v.isUndefined() || v.isNull())
        return {};
    // With no currency, the amount is formatted as XAF.
    return domain::formatMoney(domain::toCents(v), currency.isEmpty() ? u"XAF" : QStringView(currency), u"fr-FR");
}

// "02 avr." as the preview shows dates.
QString shortDate(const QString &iso)
{
    // Only the first ten characters are parsed, so any time part after the date is ignored. Text
    // that does not parse is shown unchanged.
    const QDate d = domain::parseIsoDate(QStringView(iso).left(10));
    if (!d.isValid())
        return iso;
    static const char *months[] = {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."};
    // The day is padded to two digits, and months 1 to 12 map onto the twelve entries. Day 2 of
    // month 4 gives "02 avr.".
    return QStringLiteral("%1 %2").arg(d.day(), 2, 10, QLatin1Char('0')).arg(QString::fromUtf8(months[d.month() - 1]));
}
} // namespace

ImportDialog::ImportDialog(TreasuryStore *store, const Place &place, QWidget *parent)
    : kit::ModalDialog(QStringLiteral("Importer un relevé bancaire"), parent)
    , m_store(store)
    , m_place(place)
    , m_pickFile([](QWidget *p, const QString &filter) {
        // The default chooser, which setPickFile can replace before the drop zone is clicked.
        return QFileDialog::getOpenFileName(p, QStringLiteral("Choisir un relevé"), QString(), filter);
    })
{
    // With no bank name, the place label is shown; otherwise the subtitle is the bank name and the
    // account title joined by a dash.
    setSubtitle(place.banque.isEmpty() ? place.label : place.banque + QStringLiteral(" — ") + place.intitule);
    setAcceptDrops(true);
    resize(760, 560);
    // Pages are added in the same order as the State enum, because setState uses int(state) as the
    // page index. Reordering either one shows the wrong page.
    m_pages = new QStackedWidget(this);
    addBodyWidget(m_pages);

    // Choice.
    auto *choice = new QWidget(m_pages);
    auto *cl = new QVBoxLayout(choice);
    auto *drop = new QPushButton(choice);
    drop->setObjectName(QStringLiteral("dropZone"));
    drop->setMinimumHeight(150);
    drop->setCursor(Qt::PointingHandCursor);
    drop->setText(QStringLiteral("📄\nGlissez votre relevé ici\nou cliquez pour parcourir vos fichiers\n\nPDF    CSV    OFX"));
    drop->setStyleSheet(QStringLiteral("QPushButton#dropZone{border:2px dashed #94a3b8;border-radius:12px;background:#f8fafc;color:#334155;font-size:14px;}"
                                       "QPushButton#dropZone:hover{border-color:#16a34a;background:#f0fdf4;}"));
    cl->addWidget(drop);
    auto *help = kit::wrappedLabel(QStringLiteral("💡 Comment obtenir votre relevé\n"
                                      "BICEC : Espace client → Relevés → Export PDF/CSV\n"
                                      "UBA : MyUBA → Comptes → Télécharger relevé\n"
                                      "Ecobank : Ecobank Online → Statement → PDF\n"
                                      "Afriland : E-Afriland → Relevés → CSV"),
                       choice);
    help->setStyleSheet(QStringLiteral("background:#fffbeb;border:1px solid #fde68a;border-radius:8px;padding:10px;color:#78350f;"));
    cl->addWidget(help);
    cl->addStretch();
    m_pages->addWidget(choice);
    // A cancelled chooser returns an empty path and leaves the dialog on the Choice page.
    connect(drop, &QPushButton::clicked, this, [this] {
        const QString path = m_pickFile(this, QStringLiteral("Relevés (*.pdf *.csv *.ofx *.qfx);;Tous les fichiers (*)"));
        if (!path.isEmpty())
            chooseFile(path);
    });

    // Analysing.
    auto *busy = new QWidget(m_pages);
    auto *bl = new QVBoxLayout(busy);
    bl->addStretch();
    auto *busyTitle = kit::wrappedLabel(QStringLiteral("Analyse en cours…"), busy, "section");
    busyTitle->setAlignment(Qt::AlignCenter);
    bl->addWidget(busyTitle);
    m_fileName = kit::wrappedLabel(QString(), busy, "muted");
    m_fileName->setAlignment(Qt::AlignCenter);
    bl->addWidget(m_fileName);
    auto *steps = kit::wrappedLabel(QStringLiteral("Extraction texte…\nDétection transactions…\nStructuration…"), busy, "muted");
    steps->setAlignment(Qt::AlignCenter);
    bl->addWidget(steps);
    bl->addStretch();
    m_pages->addWidget(busy);

    // Failed.
    auto *failed = new QWidget(m_pages);
    auto *fl = new QVBoxLayout(failed);
    fl->addStretch();
    auto *failTitle = kit::wrappedLabel(QStringLiteral("Import impossible"), failed, "section");
    failTitle->setAlignment(Qt::AlignCenter);
    fl->addWidget(failTitle);
    m_error = kit::wrappedLabel(QString(), failed, "error");
    m_error->setAlignment(Qt::AlignCenter);
    fl->addWidget(m_error);
    m_retry = kit::makeButton(QStringLiteral("Réessayer"), kit::ButtonKind::Secondary, failed);
    fl->addWidget(m_retry, 0, Qt::AlignCenter);
    fl->addStretch();
    m_pages->addWidget(failed);
    // Going back to Choice also clears any message shown by a failed confirm.
    connect(m_retry, &QPushButton::clicked, this, [this] { setState(State::Choice); });

    // Preview.
    auto *preview = new QWidget(m_pages);
    auto *pl = new QVBoxLayout(preview);
    m_banner = kit::wrappedLabel(QString(), preview);
    m_banner->setObjectName(QStringLiteral("confidence"));
    pl->addWidget(m_banner);
    m_info = new QWidget(preview);
    auto *il = new QVBoxLayout(m_info);
    il->setContentsMargins(10, 8, 10, 8);
    il->addWidget(kit::wrappedLabel(QStringLiteral("🏦 Informations du relevé"), m_info, "section"));
    m_infoText = kit::wrappedLabel(QString(), m_info);
    il->addWidget(m_infoText);
    m_info->setStyleSheet(QStringLiteral("background:#f1f5f9;border-radius:8px;"));
    pl->addWidget(m_info);
    m_listTitle = kit::wrappedLabel(QString(), preview, "section");
    pl->addWidget(m_listTitle);
    m_preview = new QTableWidget(0, 5, preview);
    m_preview->verticalHeader()->hide();
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setShowGrid(false);
    m_preview->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    pl->addWidget(m_preview, 1);
    m_pages->addWidget(preview);

    m_cancel = addCancelButton(QStringLiteral("Annuler"));
    m_change = addButton(QStringLiteral("Changer de fichier"));
    // The text starts from a count of zero and is set again from the real line count in
    // showPreview.
    m_importButton = addPrimaryButton(importButtonText(0));
    connect(m_change, &QPushButton::clicked, this, [this] { setState(State::Choice); });
    connect(m_importButton, &QPushButton::clicked, this, &ImportDialog::confirm);
    // Starting on Choice hides the change and import buttons until a preview exists. The cancel
    // button is never hidden.
    setState(State::Choice);
}

void ImportDialog::setState(State state)
{
    m_state = state;
    // The page index is the enum value: Choice 0, Analysing 1, Failed 2, Preview 3.
    m_pages->setCurrentIndex(int(state));
    m_change->setVisible(state == State::Preview);
    m_importButton->setVisible(state == State::Preview);
    if (state == State::Choice)
        clearMessage();
}

void ImportDialog::fail(const QString &text)
{
    m_error->setText(text);
    setState(State::Failed);
}

void ImportDialog::chooseFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Analyse échouée : fichier illisible."));
        return;
    }
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    // At most 10 MiB plus one byte are read. A larger file is never fully loaded, yet what is
    // passed on still exceeds 10 MiB by one byte, so it stays distinct from a file of exactly 10
    // MiB. The name passed on is the file name without its folder.
    analyse(QFileInfo(path).fileName(), file.read(10LL * 1024 * 1024 + 1), mime);
}

void ImportDialog::analyse(const QString &fileName, const QByteArray &bytes, const QString &mimeType)
{
    // A rejected type goes straight to Failed, and nothing is sent to the service.
    if (!acceptedStatementFile(fileName, mimeType)) {
        fail(QStringLiteral("Format non supporté — utilisez PDF, CSV ou OFX"));
        return;
    }
    m_fileName->setText(fileName);
    setState(State::Analysing);
    m_store->analyseStatement(m_place.id, fileName, bytes, [this](const core::ApiReply &r) {
        if (!r.ok) {
            const QString message = r.error.displayText(QString());
            // On a 422 reply whose message lacks the code, "422 " is put in front, so
            // importFailureText always receives the status code with the message.
            fail(importFailureText(r.status == 422 && !message.contains(QLatin1String("422")) ? QStringLiteral("422 ") + message : message));
            return;
        }
        const QJsonObject analysis = r.data.toObject();
        // A reply that succeeds but lists no transactions is still treated as a failure, so the
        // Preview page never shows an empty table.
        if (analysis.value(QStringLiteral("transactions")).toArray().isEmpty()) {
            fail(QStringLiteral("Aucune transaction trouvée dans ce fichier. Vérifiez le format."));
            return;
        }
        showPreview(analysis);
    });
}

void ImportDialog::showPreview(const QJsonObject &a)
{
    // The whole analysis is kept, because confirm sends it back rather than the table's contents.
    m_analysis = a;
    const int confidence = a.value(QStringLiteral("confidence")).toInt();
    const ConfidenceBanner banner = confidenceBanner(confidence);
    QString bannerText = banner.icon + QStringLiteral("  ") + banner.text;
    if (a.contains(QStringLiteral("provider")))
        bannerText += QStringLiteral(" · ") + a.value(QStringLiteral("provider")).toString();
    bannerText += QStringLiteral(" · %1% confiance").arg(confidence);
    m_banner->setText(bannerText);
    const char *colors[] = {"background:#dcfce7;color:#166534;", "background:#fef9c3;color:#854d0e;", "background:#fee2e2;color:#991b1b;"};
    // banner.level indexes a three-entry array (green, yellow, red), so it is expected to be 0, 1
    // or 2.
    m_banner->setStyleSheet(QString::fromLatin1(colors[banner.level]) + QStringLiteral("border-radius:8px;padding:8px;font-weight:600;"));

    // If the analysis names no currency, the place's own currency is used for every amount below.
    const QString currency = a.value(QStringLiteral("currency")).toString(m_place.devise);
    // Only a bank name, account number or period start makes the block visible. An analysis with
    // only a holder or balances fills the text but keeps the block hidden.
    const bool showInfo = a.contains(QStringLiteral("bankName")) || a.contains(QStringLiteral("accountNumber"))
        || a.contains(QStringLiteral("periodStart"));
    QStringList info;
    // Missing keys add no line at all. Keys marked as dates are shown through frenchDate instead
    // of as raw text.
    const auto add = [&](const char *key, const QString &label, bool date = false) {
        if (a.contains(QLatin1String(key)))
            info << label + QStringLiteral(" : ")
                    + (date ? domain::frenchDate(QStringView(a.value(QLatin1String(key)).toString())) : a.value(QLatin1String(key)).toString());
    };
    add("bankName", QStringLiteral("Banque"));
    add("accountNumber", QStringLiteral("N° compte"));
    add("accountHolder", QStringLiteral("Titulaire"));
    add("periodStart", QStringLiteral("Période du"), true);
    add("periodEnd", QStringLiteral("au"), true);
    add("currency", QStringLiteral("Devise"));
    if (a.contains(QStringLiteral("openingBalance")))
        info << QStringLiteral("Solde ouverture : ") + amountText(a.value(QStringLiteral("openingBalance")), currency);
    if (a.contains(QStringLiteral("closingBalance")))
        info << QStringLiteral("Solde clôture : ") + amountText(a.value(QStringLiteral("closingBalance")), currency);
    m_infoText->setText(info.join(u'\n'));
    m_info->setVisible(showInfo);

    const QJsonArray lines = a.value(QStringLiteral("transactions")).toArray();
    m_listTitle->setText(QStringLiteral("📋 Transactions (%1)").arg(lines.size()));
    bool withBalance = false;
    int already = 0;
    for (const QJsonValue &v : lines) {
        // A single line with a "solde" key is enough to add the fifth column to the whole table.
        withBalance |= v.toObject().contains(QStringLiteral("solde"));
        already += v.toObject().value(QStringLiteral("alreadyRecorded")).toBool() ? 1 : 0;
    }
    m_preview->setColumnCount(withBalance ? 5 : 4);
    QStringList headings{QStringLiteral("Date"), QStringLiteral("Libellé"), QStringLiteral("Débit"), QStringLiteral("Crédit")};
    if (withBalance)
        headings << QStringLiteral("Solde");
    m_preview->setHorizontalHeaderLabels(headings);
    m_preview->setRowCount(int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject l = lines.at(i).toObject();
        QString label = l.value(QStringLiteral("libelle")).toString();
        if (l.value(QStringLiteral("alreadyRecorded")).toBool())
            label += QStringLiteral("  (déjà enregistrée)");
        // Five cells are always built. The loop below stops at columnCount, so the balance cell is
        // dropped when the table has four columns.
        const QStringList cells{shortDate(l.value(QStringLiteral("date")).toString()), label,
                                amountText(l.value(QStringLiteral("debit")), currency), amountText(l.value(QStringLiteral("credit")), currency),
                                amountText(l.value(QStringLiteral("solde")), currency)};
        for (int c = 0; c < m_preview->columnCount(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Debits are coloured red and credits green, but only when the cell holds an amount.
            if (c == 2 && !cells.at(c).isEmpty())
                item->setForeground(QColor(0xdc2626));
            if (c == 3 && !cells.at(c).isEmpty())
                item->setForeground(QColor(0x16a34a));
            m_preview->setItem(i, c, item);
        }
    }
    // Column 1 stretches, set in the constructor, so only the date and the amount columns are
    // sized to their contents.
    m_preview->resizeColumnToContents(0);
    for (int c = 2; c < m_preview->columnCount(); ++c)
        m_preview->resizeColumnToContents(c);
    m_importButton->setText(importButtonText(int(lines.size())));
    m_importButton->setEnabled(true);
    setState(State::Preview);
}

void ImportDialog::confirm()
{
    // The dialog stays busy until the reply arrives. On error it stays on the preview with a
    // message, so the user can retry or change file.
    setBusy(true);
    m_store->confirmImport(m_place.id, m_analysis, [this](const core::ApiReply &r) {
        setBusy(false);
        if (!r.ok) {
            showMessage(kit::MessageKind::Error, r.error.displayText(QStringLiteral("L'import a échoué.")));
            return;
        }
        // The counts are emitted before accept(), so listeners get them while the dialog is still
        // open.
        emit imported(r.data.toObject().value(QStringLiteral("imported")).toInt(), r.data.toObject().value(QStringLiteral("skipped")).toInt());
        accept();
    });
}

void ImportDialog::dragEnterEvent(QDragEnterEvent *event)
{
    // Drags are refused while an analysis is pending, so a second file cannot start over the
    // first.
    if (event->mimeData()->hasUrls() && m_state != State::Analysing)
        event->acceptProposedAction();
}

void ImportDialog::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first dropped URL is used, and only when it is a local file. Other drops are left
    // unaccepted.
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        event->acceptProposedAction();
        chooseFile(urls.first().toLocalFile());
    }
}

} // namespace veltora::treasury

#include "moc_import_dialog.cpp"
