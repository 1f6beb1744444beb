// Renders every kit widget in each of its states, and a list page built from the kit, into PNG
// files under <build>/kit-gallery so that the look can be checked by eye.
#include "client/frame/kit/amount_field.h"
#include "client/frame/kit/chart_painter.h"
#include "client/frame/kit/confirm_dialog.h"
#include "client/frame/kit/data_table.h"
#include "client/frame/kit/date_field.h"
#include "client/frame/kit/empty_state.h"
#include "client/frame/kit/form_field.h"
#include "client/frame/kit/icons.h"
#include "client/frame/kit/loading_state.h"
#include "client/frame/kit/message_box.h"
#include "client/frame/kit/modal_dialog.h"
#include "client/frame/kit/page_header.h"
#include "client/frame/kit/progress_bar.h"
#include "client/frame/kit/rules/decimal_text.h"
#include "client/frame/kit/searchable_combo.h"
#include "client/frame/kit/stat_card.h"
#include "client/frame/kit/status_chip.h"
#include "client/frame/kit/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

using namespace veltora::kit;

// Each slot builds one scene, passes it to save, and leaves a PNG in the kit-gallery folder. The
// slots share only m_dir, so initTestCase must run first.
class TestGallery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void buttonsAndChips();
    void cards();
    void messages();
    void states();
    void formPieces();
    void dialogs();
    void tables();
    void chart();
    void invoicePage();
    void icons();

private:
    // Shows the widget on a page-coloured ground, saves it at 1x (and 2x when asked), checks it drew something.
    void save(QWidget *w, const QString &name, bool twoX = false);
    // This is the kit-gallery output folder, set once in initTestCase and used by every save.
    QDir m_dir;
};

void TestGallery::initTestCase()
{
    // The kit style is applied before any widget is created, so every shot shows the themed look.
    applyStyle(*qApp);
    const QByteArray build = qgetenv("VELTORA_BUILD_DIR");
    // VELTORA_BUILD_DIR chooses the output root. When it is unset, the working directory is used.
    m_dir = QDir(build.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(build));
    // mkpath succeeds if the folder already exists, so reruns overwrite the earlier shots.
    QVERIFY(m_dir.mkpath(QStringLiteral("kit-gallery")));
    m_dir.cd(QStringLiteral("kit-gallery"));
}

void TestGallery::save(QWidget *w, const QString &name, bool twoX)
{
    // Every widget gets the page ground except a top-level dialog, which keeps its own palette.
    if (!w->isWindow() || !qobject_cast<QDialog *>(w)) {
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, QColor(grey::c50));
        w->setPalette(p);
    }
    // Top-level windows ignore wrapped labels' height for width; give it to them.
    if (w->layout() && w->layout()->hasHeightForWidth())
        w->resize(w->width(), qMax(w->height(), w->layout()->totalHeightForWidth(w->width())));
    w->show();
    // Waiting for exposure lets the window map and paint once. processEvents then flushes pending
    // layout and polish work, so grab sees the final geometry.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCoreApplication::processEvents();
    const QPixmap shot = w->grab();
    QVERIFY(shot.save(m_dir.filePath(name + QStringLiteral(".png"))));
    // Something besides the ground was drawn.
    const QImage img = shot.toImage();
    // Every second pixel in both directions is sampled, and the scan stops as soon as three
    // distinct colours are found. A shot showing only the ground colour, or just one more, fails
    // the check.
    QSet<QRgb> colours;
    for (int y = 0; y < img.height() && colours.size() < 3; y += 2)
        for (int x = 0; x < img.width() && colours.size() < 3; x += 2)
            colours.insert(img.pixel(x, y));
    // The scene name is given as the failure message, so the empty shot can be identified.
    QVERIFY2(colours.size() >= 3, qPrintable(name));
    if (twoX) {
        // A new QImage holds undefined pixels, so the doubled image is filled with the ground
        // colour before rendering. With a device pixel ratio of 2, render keeps logical
        // coordinates but draws at twice the resolution.
        QImage hi(w->size() * 2, QImage::Format_ARGB32_Premultiplied);
        hi.setDevicePixelRatio(2.0);
        hi.fill(QColor(grey::c50));
        w->render(&hi);
        QVERIFY(hi.save(m_dir.filePath(name + QStringLiteral("@2x.png"))));
    }
    // Hiding the widget lets the caller change it and call save again, as tables and dialogs do.
    w->hide();
}

// Row 0 holds one button of each kind and row 1 the same buttons disabled. Row 2 holds a button
// with an icon, and row 3 the chips for every tone.
void TestGallery::buttonsAndChips()
{
    QWidget w;
    auto *grid = new QGridLayout(&w);
    grid->setContentsMargins(space::lg, space::lg, space::lg, space::lg);
    grid->setSpacing(space::sm);
    const QList<QPair<QString, ButtonKind>> kinds = {{QStringLiteral("+ Nouvelle facture"), ButtonKind::Primary},
                                                     {QStringLiteral("↑ Importer"), ButtonKind::Secondary},
                                                     {QStringLiteral("Supprimer"), ButtonKind::Danger},
                                                     {QStringLiteral("Annuler"), ButtonKind::Ghost}};
    for (int i = 0; i < kinds.size(); ++i) {
        grid->addWidget(makeButton(kinds.at(i).first, kinds.at(i).second), 0, i);
        QPushButton *off = makeButton(kinds.at(i).first, kinds.at(i).second);
        off->setEnabled(false);
        grid->addWidget(off, 1, i);
    }
    auto *withIcon = makeButton(QStringLiteral("Imprimer"), ButtonKind::Secondary);
    withIcon->setIcon(icon(QStringLiteral("printer")));
    grid->addWidget(withIcon, 2, 0);
    const QList<QPair<QString, Tone>> chips = {{QStringLiteral("Brouillon"), Tone::Neutral}, {QStringLiteral("Envoyée"), Tone::Info},
                                               {QStringLiteral("Payée"), Tone::Success},     {QStringLiteral("En retard"), Tone::Danger},
                                               {QStringLiteral("À valider"), Tone::Warning}, {QStringLiteral("Signé"), Tone::Accent},
                                               {QStringLiteral("🏢 Siège"), Tone::Brand}};
    auto *row = new QHBoxLayout;
    for (const auto &c : chips)
        row->addWidget(new StatusChip(c.first, c.second));
    // The stretch keeps the chips at their natural width instead of spreading them across the four
    // columns.
    row->addStretch(1);
    // The chip row spans all four button columns.
    grid->addLayout(row, 3, 0, 1, 4);
    save(&w, QStringLiteral("buttons-and-chips"), true);
}

void TestGallery::cards()
{
    QWidget w;
    // Only the width matters here. The height of 10 is grown to what the layout needs when save
    // applies height for width.
    w.resize(1000, 10);
    auto *column = new QVBoxLayout(&w);
    column->setContentsMargins(space::lg, space::lg, space::lg, space::lg);
    auto *header = new PageHeader(QStringLiteral("Bonjour, Awa"), QStringLiteral("Société Kamga & Fils · VLT-00421"));
    header->addBadge(QStringLiteral("🏢 Agence Douala — Akwa"));
    header->addAction(QStringLiteral("↑ Importer"));
    header->addAction(QStringLiteral("+ Nouvelle facture"), ButtonKind::Primary);
    column->addWidget(header);
    auto *row = new QHBoxLayout;
    auto *ca = new StatCard(QStringLiteral("CA exercice"), QString::fromUtf8("12 450 000 F CFA"));
    ca->setSubLine(QStringLiteral("▲ 3.3% vs N-1"), Tone::Success);
    ca->setEdge(Tone::Success);
    auto *marge = new StatCard(QStringLiteral("Marge brute"), QStringLiteral("24.8%"));
    marge->setSubLine(QString::fromUtf8("3 087 600 F CFA"));
    auto *encours = new StatCard(QStringLiteral("Encours clients"), QString::fromUtf8("4 200 000 F CFA"));
    encours->setSubLine(QString::fromUtf8("850 000 F CFA en retard"), Tone::Danger);
    encours->setEdge(Tone::Danger);
    // This card has a title and sub-line but no value, so the shot shows a card without a figure.
    auto *empty = new StatCard(QStringLiteral("DSO"));
    empty->setSubLine(QStringLiteral("délai moyen de paiement"));
    for (StatCard *c : {ca, marge, encours, empty})
        row->addWidget(c);
    column->addLayout(row);
    auto *bars = new QVBoxLayout;
    // The values run from 82 down to 0, so the last bar shows an empty track. Each label repeats
    // its value followed by a percent sign.
    const QList<QPair<double, Tone>> progress = {{82, Tone::Success}, {64, Tone::Info}, {41, Tone::Warning}, {12, Tone::Danger}, {0, Tone::Brand}};
    for (const auto &p : progress) {
        auto *bar = new ProgressBar;
        bar->setValue(p.first);
        bar->setTone(p.second);
        bar->setLabel(QString::number(p.first) + QStringLiteral(" %"));
        bars->addWidget(bar);
    }
    // makeCard styles the frame, and the progress bars are then laid out inside it with the same
    // large margins as the page.
    auto *card = new QFrame;
    makeCard(card);
    card->setLayout(bars);
    bars->setContentsMargins(space::lg, space::lg, space::lg, space::lg);
    column->addWidget(card);
    save(&w, QStringLiteral("header-cards-progress"), true);
}

void TestGallery::messages()
{
    QWidget w;
    w.resize(560, 10);
    auto *column = new QVBoxLayout(&w);
    column->setContentsMargins(space::lg, space::lg, space::lg, space::lg);
    const QList<QPair<MessageKind, QString>> items = {
        {MessageKind::Error, QStringLiteral("Impossible d'enregistrer la facture : Client introuvable")},
        {MessageKind::Warning, QStringLiteral("Stock insuffisant : 3 disponible(s)")},
        {MessageKind::Info, QStringLiteral("💡 Un compte centralisateur agrège des sous-comptes partageant la même racine.")},
        {MessageKind::Success, QStringLiteral("Connexion réussie ! Redémarrage…")}};
    // There is one InlineMessage for each MessageKind, so all four looks appear in a single shot.
    for (const auto &i : items) {
        auto *m = new InlineMessage;
        m->setMessage(i.first, i.second);
        column->addWidget(m);
    }
    auto *notice = new TimedNotice;
    // The notice is shown with a message before save, so it appears in the picture.
    notice->show(MessageKind::Success, QStringLiteral("Paramètres enregistrés"));
    column->addWidget(notice);
    save(&w, QStringLiteral("messages"), true);
}

void TestGallery::states()
{
    QWidget w;
    w.resize(760, 260);
    auto *row = new QHBoxLayout(&w);
    auto *empty = new EmptyState(QStringLiteral("Aucune facture trouvée"), QStringLiteral("Modifiez les filtres ou créez une facture."),
                                 QStringLiteral("🧾"));
    empty->setAction(QStringLiteral("+ Nouvelle facture"));
    auto *loading = new LoadingState();
    // The empty and loading states are each wrapped in a card of their own and shown side by side.
    // The static_casts give the initializer list a single element type.
    for (QWidget *c : {static_cast<QWidget *>(empty), static_cast<QWidget *>(loading)}) {
        auto *card = new QFrame;
        makeCard(card);
        auto *l = new QVBoxLayout(card);
        l->addWidget(c);
        row->addWidget(card);
    }
    save(&w, QStringLiteral("empty-and-loading"));
}

void TestGallery::formPieces()
{
    QWidget w;
    w.resize(640, 10);
    auto *grid = new QGridLayout(&w);
    grid->setContentsMargins(space::lg, space::lg, space::lg, space::lg);
    grid->setHorizontalSpacing(space::lg);
    grid->setVerticalSpacing(space::md);
    // This required field is given an error, so the shot shows both its required and its error
    // state.
    auto *client = new SearchableComboBox;
    client->setNoneText(QStringLiteral("— Sélectionner —"));
    client->setItems({{QStringLiteral("Kamga & Fils"), 1}, {QStringLiteral("Boulangerie du Centre"), 2}});
    auto *clientField = new FormField(QStringLiteral("Client"), client, true);
    clientField->setError(QStringLiteral("Client requis"));
    grid->addWidget(clientField, 0, 0);
    auto *amount = new AmountField;
    amount->setValue(qint64(125000050));
    amount->setSuffix(QStringLiteral("XAF"));
    grid->addWidget(new FormField(QStringLiteral("Montant HT"), amount, true), 0, 1);
    auto *rate = new PercentField;
    rate->setPercent(19.25);
    auto *rateField = new FormField(QStringLiteral("Taux de TVA"), rate);
    rateField->setHint(QStringLiteral("Taux normal au Cameroun"));
    grid->addWidget(rateField, 1, 0);
    auto *qty = new AmountField;
    // setDecimals is called before setValue, so the scaled value 2125 is read at three decimals.
    qty->setDecimals(3);
    qty->setValue(qint64(2125));
    grid->addWidget(new FormField(QStringLiteral("Quantité (3 décimales)"), qty), 1, 1);
    auto *date = new DateField;
    date->setValue(QDate(2026, 5, 31));
    grid->addWidget(new FormField(QStringLiteral("Échéance"), date), 2, 0);
    auto *optional = new DateField;
    // The field is made optional first and then cleared, so the shot shows an optional date with
    // no value.
    optional->setOptional(true);
    optional->clearValue();
    grid->addWidget(new FormField(QStringLiteral("Date de fin (optionnelle)"), optional), 2, 1);
    auto *name = new QLineEdit;
    name->setPlaceholderText(QStringLiteral("Libellé du compte…"));
    grid->addWidget(new FormField(QStringLiteral("Intitulé"), name, true), 3, 0);
    // A disabled line edit with text shows the inactive look inside a FormField.
    auto *disabled = new QLineEdit(QStringLiteral("Siège"));
    disabled->setEnabled(false);
    grid->addWidget(new FormField(QStringLiteral("Agence"), disabled), 3, 1);
    grid->addWidget(new QCheckBox(QStringLiteral("Valider et comptabiliser immédiatement")), 4, 0, 1, 2);
    save(&w, QStringLiteral("form-pieces"), true);
}

// The dialogs are top-level QDialogs, so save leaves their own background alone. One ModalDialog
// is shot twice: first with an error message, then with the message cleared and the busy state on.
void TestGallery::dialogs()
{
    ModalDialog dialog(QStringLiteral("Nouveau compte"));
    dialog.setSubtitle(QStringLiteral("Plan SYSCOHADA Révisé 2017"));
    auto *number = new QLineEdit(QStringLiteral("6011"));
    auto *numberField = new FormField(QStringLiteral("Numéro de compte"), number, true);
    numberField->setHint(QStringLiteral("→ Enregistré comme 601100000"));
    dialog.addBodyWidget(numberField);
    dialog.addBodyWidget(new FormField(QStringLiteral("Intitulé"), new QLineEdit(QStringLiteral("Achats de marchandises")), true));
    dialog.addBodyWidget(new FormField(QStringLiteral("Notes"), new QPlainTextEdit));
    dialog.addCancelButton();
    dialog.addPrimaryButton(QStringLiteral("Créer"));
    dialog.showMessage(MessageKind::Error, QStringLiteral("Erreur lors de l'ajout"));
    // The width is fixed at 480, and the height comes from sizeHint after every body widget and
    // button has been added.
    dialog.resize(480, dialog.sizeHint().height());
    save(&dialog, QStringLiteral("dialog-form"), true);
    dialog.clearMessage();
    dialog.setBusy(true, QStringLiteral("Enregistrement…"));
    save(&dialog, QStringLiteral("dialog-form-busy"));

    ConfirmDialog confirm(QStringLiteral("Supprimer la facture"),
                          QStringLiteral("La facture FAC-2026-0042 sera supprimée définitivement. Continuer ?"),
                          QStringLiteral("Supprimer"), true);
    save(&confirm, QStringLiteral("dialog-confirm"));
}

namespace {

// This maps the statut text to a tone. Any text not listed, such as Brouillon, falls back to
// Neutral. The status column and the chip filters both use this function, so they agree on what
// counts as paid or late.
Tone statusTone(const Record &r)
{
    const QString s = r.value(QStringLiteral("statut")).toString();
    if (s == QStringLiteral("Payée"))
        return Tone::Success;
    if (s == QStringLiteral("En retard"))
        return Tone::Danger;
    if (s == QStringLiteral("Envoyée"))
        return Tone::Info;
    return Tone::Neutral;
}

QList<Column> invoiceColumns()
{
    // The money cells hold cents. They are divided by 100, the fraction is dropped, and the
    // currency is appended: 119250000 becomes 1 192 500 F CFA.
    auto xaf = [](qint64 cents) { return decimal::format(cents / 100, 0) + QStringLiteral(" F CFA"); };
    // The column order fixes the indices used later: montantTTC is column 4. withTotal asks the
    // table to add a total for that money column.
    return {Column::text(QStringLiteral("reference"), QStringLiteral("N° facture")),
            Column::text(QStringLiteral("client"), QStringLiteral("Client")),
            Column::date(QStringLiteral("date"), QStringLiteral("Date")),
            Column::date(QStringLiteral("echeance"), QStringLiteral("Échéance")),
            Column::money(QStringLiteral("montantTTC"), QStringLiteral("Montant TTC"), xaf).withTotal(),
            Column::status(QStringLiteral("statut"), QStringLiteral("Statut"), statusTone),
            Column::actions()};
}

QList<Record> invoiceRecords()
{
    // Each record has an id equal to its reference. The amount is stored as a qint64 and every
    // other field as text, dates included in year-month-day form.
    auto r = [](const char *ref, const char *client, const char *date, const char *due, qint64 ttc, const char *statut) {
        return Record{{QStringLiteral("id"), QString::fromUtf8(ref)},
                      {QStringLiteral("reference"), QString::fromUtf8(ref)},
                      {QStringLiteral("client"), QString::fromUtf8(client)},
                      {QStringLiteral("date"), QString::fromUtf8(date)},
                      {QStringLiteral("echeance"), QString::fromUtf8(due)},
                      {QStringLiteral("montantTTC"), ttc},
                      {QStringLiteral("statut"), QString::fromUtf8(statut)}};
    };
    // The five rows cover paid, sent, late and draft statuses, so chips, tones and the draft-only
    // action all have something to show.
    return {r("FAC-2026-0041", "Kamga & Fils", "2026-03-02", "2026-04-01", 119250000, "Payée"),
            r("FAC-2026-0042", "Boulangerie du Centre", "2026-03-05", "2026-04-04", 35775000, "Envoyée"),
            r("FAC-2026-0043", "Établissements Ndi", "2026-02-10", "2026-03-12", 8943750, "En retard"),
            r("FAC-2026-0044", "Société Mbarga", "2026-03-08", "2026-04-07", 250000000, "Brouillon"),
            r("FAC-2026-0045", "Alpha BTP", "2026-03-09", "2026-04-08", 59625000, "Payée")};
}

// The caller owns the returned table. tables keeps it in a unique_ptr, and invoicePage hands it to
// a layout, which reparents it to the page.
DataTable *invoiceTable()
{
    auto *table = new DataTable(invoiceColumns());
    table->setSearchPlaceholder(QStringLiteral("Client, N° facture, N° commande…"));
    // The all chip has an empty predicate. The paid and late chips filter through statusTone, so
    // they match what the status column shows.
    table->setChips({{QStringLiteral("all"), QStringLiteral("Tous"), {}},
                     {QStringLiteral("paid"), QStringLiteral("Payées"), [](const Record &r) { return statusTone(r) == Tone::Success; }},
                     {QStringLiteral("late"), QStringLiteral("En retard"), [](const Record &r) { return statusTone(r) == Tone::Danger; }}},
                    true);
    table->addRowAction({QStringLiteral("open"), QStringLiteral("Ouvrir"), Tone::Brand, {}});
    // Only the delete action has a predicate, and that predicate matches only rows whose statut is
    // Brouillon.
    table->addRowAction({QStringLiteral("delete"), QStringLiteral("Supprimer"), Tone::Danger,
                         [](const Record &r) { return r.value(QStringLiteral("statut")) == QStringLiteral("Brouillon"); }});
    table->setEmptyState(QStringLiteral("Aucune facture trouvée"), QString(), QStringLiteral("🧾"));
    table->setRecords(invoiceRecords());
    table->resize(980, 400);
    return table;
}

} // namespace

// One table is driven through selection, filter and sort, empty search, loading and error, with a
// shot of each. Each change is undone before the next one, so every shot differs from the first by
// only one change.
void TestGallery::tables()
{
    std::unique_ptr<DataTable> table(invoiceTable());
    save(table.get(), QStringLiteral("table-rows"), true);

    table->setSelectable(true);
    table->addBulkAction(QStringLiteral("Marquer payées"), ButtonKind::Primary);
    table->addBulkAction(QStringLiteral("Exporter"));
    // save hid the table, so it is shown again before rows are selected in its view.
    table->show();
    table->view()->selectRow(1);
    // Select combined with Rows adds row 3 without dropping row 1, so two rows are highlighted.
    table->view()->selectionModel()->select(table->view()->model()->index(3, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    save(table.get(), QStringLiteral("table-selection"));
    table->clearSelection();

    table->setActiveChip(QStringLiteral("paid"));
    // Column 4 is the amount, so the paid rows come out with the largest total first.
    table->view()->sortByColumn(4, Qt::DescendingOrder);
    save(table.get(), QStringLiteral("table-filtered-sorted"));
    table->setActiveChip(QStringLiteral("all"));

    // A search that matches no record makes the table show its empty state.
    table->searchBox()->setText(QStringLiteral("introuvable"));
    save(table.get(), QStringLiteral("table-empty"));
    table->searchBox()->clear();

    table->setLoading(true);
    save(table.get(), QStringLiteral("table-loading"));
    table->setLoading(false);

    // The error state is the last one and is never undone, because the table is destroyed when the
    // slot returns.
    table->setError(QStringLiteral("Impossible de charger les données"));
    save(table.get(), QStringLiteral("table-error"));
}

void TestGallery::chart()
{
    // The dashboard's 90-day cash chart, drawn with the kit's helpers in its 660 × 110 box.
    const QList<double> income = {1.2e6, 0.8e6, 2.1e6, 1.6e6, 0, 2.4e6, 1.1e6, 0.9e6, 1.9e6, 2.2e6, 1.4e6, 0.7e6, 1.8e6};
    const QList<double> expenses = {0.9e6, 1.1e6, 0.7e6, 1.9e6, 0.4e6, 1.2e6, 1.3e6, 0.6e6, 0.8e6, 1.1e6, 1.6e6, 0.9e6, 0.5e6};
    QList<double> cumulative;
    // The running balance starts at -0.5e6 and adds each week's income minus expenses, so week 1
    // ends at -0.5e6 + 1.2e6 - 0.9e6 = -0.2e6.
    double running = -0.5e6;
    for (int i = 0; i < income.size(); ++i)
        cumulative.append(running += income.at(i) - expenses.at(i));
    QStringList weeks;
    for (int i = 0; i < income.size(); ++i)
        weeks << QStringLiteral("S%1").arg(i + 1);

    QWidget w;
    w.resize(720, 10);
    auto *column = new QVBoxLayout(&w);
    column->setContentsMargins(space::lg, space::lg, space::lg, space::lg);
    auto *card = new QFrame;
    makeCard(card);
    auto *inner = new QVBoxLayout(card);
    auto *title = new QLabel(QStringLiteral("Trésorerie prévisionnelle — 90 jours"));
    setTextRole(title, "section");
    inner->addWidget(title);
    // The lambda captures by copy, so the paint code owns its own copies of the series and the
    // labels.
    auto *canvas = new chart::ChartCanvas(QSizeF(660, 125), [=](QPainter &p) {
        const QRectF plot(40, 8, 610, 80);
        // The scale equals the largest income, 2.4e6, so the tallest bar reaches the 0.85 share of
        // the plot height. The guide labels run from 2.4M down to 0 to match.
        const double scale = 2.4e6;
        chart::paintGuides(p, plot, {QStringLiteral("2.4M"), QStringLiteral("1.2M"), QStringLiteral("0")});
        chart::paintBars(p, plot, income, scale, QColor(brand::c500), 0.5, 0.85);
        // The expense bars are half as wide as the income bars and are centred on the same slot.
        chart::paintBars(p, plot, expenses, scale, QColor(0xf87171), 0.25, 0.85);
        // Starting at 0 and 1 keeps zero inside the range and keeps the range from ever being
        // zero. With these figures, low ends at -0.5e6 and high at 4.6e6.
        double low = 0, high = 1;
        for (double c : cumulative) {
            low = std::min(low, c);
            high = std::max(high, c);
        }
        // paintLine takes the lowest value and the span, so high - low is passed rather than the
        // high value itself.
        chart::paintLine(p, plot, cumulative, low, high - low, QColor(0x2563eb), 1.5, 2);
        chart::paintSlotLabels(p, plot, weeks, 100, 2);
        chart::paintLegend(p, QPointF(40, 108),
                           {{QStringLiteral("Revenus att."), QColor(brand::c500)},
                            {QStringLiteral("Dépenses"), QColor(0xf87171)},
                            {QStringLiteral("Solde cumulé"), QColor(0x2563eb), true}});
    });
    // The minimum height keeps the widget tall enough for the 125-pixel-high canvas.
    canvas->setMinimumHeight(140);
    inner->addWidget(canvas);
    column->addWidget(card);
    save(&w, QStringLiteral("chart-cash-forecast"), true);
}

// This builds the full invoice list page: a header, a row of four figure cards, and the shared
// invoice table below them.
void TestGallery::invoicePage()
{
    QWidget page;
    page.resize(1100, 640);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(space::xl, space::xl, space::xl, space::xl);
    column->setSpacing(space::lg);
    auto *header = new PageHeader(QStringLiteral("Factures ventes"));
    header->addBadge(QStringLiteral("🏢 Agence Douala — Akwa"));
    header->addAction(QStringLiteral("↑ Importer"));
    header->addAction(QStringLiteral("+ Nouvelle facture"), ButtonKind::Primary);
    column->addWidget(header);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(space::md);
    auto *total = new StatCard(QStringLiteral("Montant TTC total"), QString::fromUtf8("4 733 437 F CFA"));
    total->setEdge(Tone::Brand);
    figures->addWidget(total);
    auto *paid = new StatCard(QStringLiteral("Payées"), QStringLiteral("2"));
    paid->setValueTone(Tone::Success);
    figures->addWidget(paid);
    auto *late = new StatCard(QStringLiteral("En retard"), QStringLiteral("1"));
    late->setValueTone(Tone::Danger);
    figures->addWidget(late);
    figures->addWidget(new StatCard(QStringLiteral("Brouillons"), QStringLiteral("1")));
    column->addLayout(figures);
    DataTable *table = invoiceTable();
    // The stretch factor of 1 gives the table all the height left in the 640-pixel page.
    column->addWidget(table, 1);
    save(&page, QStringLiteral("page-invoices"), true);
}

void TestGallery::icons()
{
    const QStringList names = {QStringLiteral("search"), QStringLiteral("close"), QStringLiteral("plus"), QStringLiteral("check"),
                               QStringLiteral("calendar"), QStringLiteral("chevron-down"), QStringLiteral("alert"),
                               QStringLiteral("info"), QStringLiteral("more"), QStringLiteral("edit"), QStringLiteral("trash"),
                               QStringLiteral("download"), QStringLiteral("upload"), QStringLiteral("printer"),
                               QStringLiteral("filter"), QStringLiteral("refresh"), QStringLiteral("inbox")};
    for (qreal scale : {1.0, 2.0}) {
        // Each icon takes 28 logical pixels, with an 8-pixel margin on the left. The sheet size is
        // multiplied by the scale, and the device pixel ratio keeps the drawing coordinates
        // logical.
        QImage sheet(QSize(int(names.size()) * 28 + 8, 36) * scale, QImage::Format_ARGB32_Premultiplied);
        sheet.setDevicePixelRatio(scale);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (int i = 0; i < names.size(); ++i) {
            const QIcon ic = icon(names.at(i), QColor(grey::c700));
            // Every listed name must give a non-null icon, and the failing name is reported.
            QVERIFY2(!ic.isNull(), qPrintable(names.at(i)));
            // The pixmap is asked for at 20 × 20 with the sheet's ratio, so the 2x sheet gets
            // sharp icons instead of scaled-up ones.
            p.drawPixmap(QPoint(8 + i * 28, 8), ic.pixmap(QSize(20, 20), scale));
        }
        // The painter is ended before the sheet is saved, so all drawing is finished in the image.
        p.end();
        QVERIFY(sheet.save(m_dir.filePath(scale > 1 ? QStringLiteral("icons@2x.png") : QStringLiteral("icons.png"))));
    }
}

QTEST_MAIN(TestGallery)
#include "test_gallery.moc"
