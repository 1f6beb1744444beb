/*
 * Reads a CSV file of invoices, previews its parsed rows, then sends the valid rows to the store
 * one at a time. A file arrives through the pick callback, a drop, or a direct call to readText.
 * readText parses it with readInvoiceCsv and then either shows the error on the choice page (stack
 * index 0) or fills the preview page (index 1). The import button starts a chain: startImport
 * collects the rows refused by the reading, then importNext skips invalid rows and sends one. Each
 * reply calls importNext for the following index, until the end of the rows emits finished and
 * accepts. m_import, m_done and m_refused are shared along that chain.
 */
#include "client/commercial/invoices/invoice_import_dialog.h"

#include "client/commercial/commercial_store.h"
#include "client/frame/kit/theme.h"
#include "domain/calendar/french_date.h"
#include "domain/money/money.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace veltora::commercial {

namespace cm = domain::commercial;

namespace {
// Plain text, so that client names and error messages taken from the file are never rendered as
// rich text; the role is applied only when one is given.
QLabel *textLabel(const QString &text, QWidget *parent, const char *role = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (role)
        kit::setTextRole(l, role);
    return l;
}
} // namespace

InvoiceImportDialog::InvoiceImportDialog(CommercialStore *store, const InvoiceTerms &terms, QWidget *parent)
    : kit::ModalDialog(QStringLiteral("Importer des factures"), parent), m_store(store), m_terms(terms)
{
    setMinimumWidth(820);
    setAcceptDrops(true);
    // Default choosers; setPickFile and setSaveFile replace them, and their callers treat an empty
    // function like a cancelled dialog, by returning no path.
    m_pickFile = [](QWidget *p) {
        return QFileDialog::getOpenFileName(p, QStringLiteral("Choisir un fichier"), QString(), QStringLiteral("CSV (*.csv *.txt)"));
    };
    m_saveFile = [](QWidget *p, const QString &suggested) {
        return QFileDialog::getSaveFileName(p, QStringLiteral("Enregistrer le modèle"), suggested, QStringLiteral("CSV (*.csv)"));
    };
    m_pages = new QStackedWidget(this);

    auto *choice = new QWidget(m_pages);
    auto *cv = new QVBoxLayout(choice);
    cv->addWidget(textLabel(QStringLiteral("Format attendu — fichier CSV (séparateur ; ou ,)"), choice, "label"));
    cv->addWidget(textLabel(QStringLiteral("Colonnes : client ; commande ; date ; echeance ; montantHT ; tva ; statut ; modele ; notes ; conditionsPaiement"), choice, "hint"));
    cv->addWidget(textLabel(QStringLiteral("Colonnes obligatoires : client, date, montantHT — les autres ont des valeurs par défaut"), choice, "hint"));
    auto *drop = new QPushButton(QStringLiteral("📂  Glisser-déposer un fichier CSV\nou cliquer pour parcourir"), choice);
    drop->setStyleSheet(QStringLiteral("QPushButton { min-height: 90px; border-style: dashed; }"));
    drop->setAutoDefault(false);
    // A cancelled chooser gives an empty path, which leaves the page as it was.
    connect(drop, &QPushButton::clicked, this, [this] {
        const QString path = m_pickFile ? m_pickFile(this) : QString();
        if (!path.isEmpty())
            chooseFile(path);
    });
    cv->addWidget(drop);
    m_error = textLabel(QString(), choice, "error");
    m_error->hide();
    cv->addWidget(m_error);
    auto *templ = kit::makeButton(QStringLiteral("Télécharger le modèle CSV"), kit::ButtonKind::Ghost, choice);
    templ->setAutoDefault(false);
    connect(templ, &QPushButton::clicked, this, &InvoiceImportDialog::saveTemplate);
    cv->addWidget(templ, 0, Qt::AlignLeft);
    m_report = textLabel(QString(), choice, "hint");
    m_report->hide();
    cv->addWidget(m_report);
    cv->addStretch(1);
    m_pages->addWidget(choice);

    auto *preview = new QWidget(m_pages);
    auto *pv = new QVBoxLayout(preview);
    m_fileLabel = textLabel(QString(), preview, "label");
    pv->addWidget(m_fileLabel);
    m_badges = textLabel(QString(), preview);
    pv->addWidget(m_badges);
    // Eight columns, one for each of the eight cells showPreview builds per row; column 7 is the
    // state column that carries the error tooltip.
    m_preview = new QTableWidget(0, 8, preview);
    m_preview->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Client"), QStringLiteral("Commande"), QStringLiteral("Date"),
                                          QStringLiteral("Montant HT"), QStringLiteral("Statut"), QStringLiteral("Modèle"), QStringLiteral("État")});
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->verticalHeader()->hide();
    m_preview->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_preview->setMinimumHeight(220);
    pv->addWidget(m_preview, 1);
    m_errors = textLabel(QString(), preview, "error");
    pv->addWidget(m_errors);
    m_pages->addWidget(preview);
    addBodyWidget(m_pages);

    m_back = addButton(QStringLiteral("← Retour"));
    m_back->hide();
    // Going back keeps m_import, but the import button is hidden, so nothing can be imported until
    // showPreview runs again after a new reading.
    connect(m_back, &QPushButton::clicked, this, [this] {
        m_pages->setCurrentIndex(0);
        m_back->hide();
        m_import_button->hide();
    });
    addCancelButton();
    m_import_button = addPrimaryButton(QStringLiteral("Importer"));
    m_import_button->hide();
    connect(m_import_button, &QPushButton::clicked, this, &InvoiceImportDialog::startImport);
}

bool InvoiceImportDialog::isPreviewing() const
{
    return m_pages->currentIndex() == 1;
}

void InvoiceImportDialog::chooseFile(const QString &path)
{
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    // The empty text is read first, so an error judged from the name wins over the read failure.
    // The read failure replaces it only when no error was shown, or when the error is the
    // empty-file one, which the empty text itself caused.
    if (!file.open(QIODevice::ReadOnly)) {
        // The type is judged first, as for a file that could be read.
        readText(name, QString());
        if (m_error->isHidden() || m_import.error.startsWith(QStringLiteral("Fichier vide"))) {
            m_error->setText(QStringLiteral("Impossible de lire le fichier : ") + file.errorString());
            m_error->show();
        }
        return;
    }
    readText(name, QString::fromUtf8(file.readAll()));
}

void InvoiceImportDialog::readText(const QString &fileName, const QString &text)
{
    m_fileName = fileName;
    // Each reading replaces the previous one entirely, and any earlier template-saved report is
    // hidden.
    m_import = cm::readInvoiceCsv(fileName, text, m_terms.defaultRate);
    m_report->hide();
    if (!m_import.error.isEmpty()) {
        m_error->setText(m_import.error);
        m_error->show();
        // A failed reading returns to the choice page even from the preview, so a stale preview is
        // never left on screen with its import button.
        m_pages->setCurrentIndex(0);
        return;
    }
    m_error->hide();
    showPreview();
}

void InvoiceImportDialog::showPreview()
{
    // For example, 5 rows with 3 valid give the badges "3 valides   2 erreurs" and the button text
    // "Importer 3 factures".
    const int valid = m_import.validCount();
    const int invalid = int(m_import.rows.size()) - valid;
    m_fileLabel->setText(QStringLiteral("Fichier : ") + m_fileName);
    QString badges = QStringLiteral("%1 %2").arg(valid).arg(valid == 1 ? QStringLiteral("valide") : QStringLiteral("valides"));
    if (invalid > 0)
        badges += QStringLiteral("   %1 %2").arg(invalid).arg(invalid == 1 ? QStringLiteral("erreur") : QStringLiteral("erreurs"));
    m_badges->setText(badges);
    m_preview->setRowCount(int(m_import.rows.size()));
    QStringList errorLines;
    for (int i = 0; i < m_import.rows.size(); ++i) {
        const cm::ImportedInvoiceRow &r = m_import.rows.at(i);
        // The date is shown in French form only when it parses as ISO; otherwise the raw text is
        // shown, so the user sees what was wrong.
        const QDate day = domain::parseIsoDate(r.date);
        const QStringList cells{QString::number(r.lineNumber),
                                r.client.isEmpty() ? QStringLiteral("vide") : r.client,
                                r.commande,
                                day.isValid() ? domain::frenchDate(day) : r.date,
                                r.montantHTCents > 0 ? m_terms.amount(r.montantHTCents) : QStringLiteral("—"),
                                r.statut,
                                r.modele,
                                r.valid() ? QStringLiteral("✓") : QStringLiteral("✗")};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c == 7 && !r.valid())
                item->setToolTip(r.errors.join(QStringLiteral(" | ")));
            m_preview->setItem(i, c, item);
        }
        if (!r.valid())
            errorLines << QStringLiteral("Ligne %1 — %2").arg(r.lineNumber).arg(r.errors.join(QStringLiteral(" · ")));
    }
    m_preview->resizeColumnsToContents();
    if (valid == 0)
        m_errors->setText(QStringLiteral("⚠️ Aucune ligne valide à importer. Corrigez le fichier et réessayez."));
    else if (!errorLines.isEmpty())
        m_errors->setText(QStringLiteral("Erreurs détectées (lignes ignorées à l'import)\n") + errorLines.join(QLatin1Char('\n')));
    else
        m_errors->clear();
    m_errors->setVisible(!m_errors->text().isEmpty());
    m_import_button->setText(QStringLiteral("Importer %1 %2").arg(valid).arg(valid == 1 ? QStringLiteral("facture") : QStringLiteral("factures")));
    // With no valid row the button stays visible, showing "Importer 0 factures", but cannot be
    // pressed.
    m_import_button->setEnabled(valid > 0);
    m_import_button->show();
    m_back->show();
    m_pages->setCurrentIndex(1);
}

void InvoiceImportDialog::saveTemplate()
{
    const QString path = m_saveFile ? m_saveFile(this, QStringLiteral("modele_import_factures.csv")) : QString();
    if (path.isEmpty())
        return;
    QFile file(path);
    // Either failure, whether opening or writing, reports the file's errorString on the choice
    // page.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(cm::invoiceImportTemplate(m_terms.defaultRate).toUtf8()) < 0) {
        m_error->setText(QStringLiteral("Impossible d'enregistrer le modèle : ") + file.errorString());
        m_error->show();
        return;
    }
    m_report->setText(QStringLiteral("Modèle enregistré : ") + path);
    m_report->show();
}

void InvoiceImportDialog::startImport()
{
    // m_refused starts with the rows the reading rejected, so the final report lists them together
    // with the service's refusals; m_done counts only accepted rows.
    m_done = 0;
    m_refused.clear();
    for (const cm::ImportedInvoiceRow &r : std::as_const(m_import.rows))
        if (!r.valid())
            m_refused << QStringLiteral("Ligne %1 — %2").arg(r.lineNumber).arg(r.errors.join(QStringLiteral(" · ")));
    setBusy(true, QStringLiteral("Import…"));
    importNext(0);
}

void InvoiceImportDialog::importNext(int index)
{
    // Invalid rows are passed over here because they were already added to m_refused in
    // startImport.
    while (index < m_import.rows.size() && !m_import.rows.at(index).valid())
        ++index;
    // Reached after the last reply, or at once if no row is valid. Busy is cleared before finished
    // is emitted and the dialog accepts.
    if (index >= m_import.rows.size()) {
        setBusy(false);
        QString report = cm::importReport(m_done, int(m_refused.size()));
        if (!m_refused.isEmpty())
            report += QLatin1Char('\n') + m_refused.join(QLatin1Char('\n'));
        emit finished(report, m_refused.isEmpty());
        accept();
        return;
    }
    // The same agency is used for every row: the user's agency, else the first known agency, else
    // "Siège".
    const QString agency = !m_terms.userAgency.isEmpty() ? m_terms.userAgency
                         : !m_terms.agencies.isEmpty()   ? m_terms.agencies.first()
                                                         : QStringLiteral("Siège");
    // The row is copied and captured by value, so the reply still has its line number for the
    // refusal message.
    const cm::ImportedInvoiceRow row = m_import.rows.at(index);
    // If the dialog is destroyed while a request is pending, the reply finds the pointer null and
    // the chain stops without touching freed members.
    QPointer<InvoiceImportDialog> self(this);
    // One after the other: a client new to the store is created by the first of its rows, and the
    // next rows find it.
    m_store->addFactureVente(cm::importedInvoice(row, agency), [self, index, row](const core::ApiReply &r) {
        if (!self)
            return;
        if (r.ok)
            ++self->m_done;
        else
            self->m_refused << QStringLiteral("Ligne %1 — %2").arg(row.lineNumber).arg(r.error.displayText(QStringLiteral("Erreur inconnue")));
        // The next request is sent only from this reply, which keeps the rows strictly in file
        // order.
        self->importNext(index + 1);
    });
}

void InvoiceImportDialog::dragEnterEvent(QDragEnterEvent *event)
{
    // Any drag carrying URLs is accepted; the file's type is judged only after the drop, by the
    // reading.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void InvoiceImportDialog::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first dropped URL is used, and only when it is a local file; other drops do
    // nothing.
    if (!urls.isEmpty() && urls.first().isLocalFile())
        chooseFile(urls.first().toLocalFile());
}

} // namespace veltora::commercial

#include "moc_invoice_import_dialog.cpp"
