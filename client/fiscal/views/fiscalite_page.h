/*
 * Declares the Qt page widget for tax settings, laid out as sections: a regime summary, a
 * first-year choice, a yearly re-evaluation, identification and rates. The public getters hand out
 * the page's child widgets and a few computed values, and the signals mark the ends of its load,
 * save, confirm and detection steps. Private build, load, seed, update and show methods fill the
 * widgets and the JSON state shared among them. Every widget pointer starts as null, and the flags
 * start false.
 */
#pragma once

#include "domain/tax/cameroon_tax.h"

#include <QJsonObject>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

namespace veltora::kit {
class AmountField;
class InlineMessage;
class PageHeader;
class PercentField;
} // namespace veltora::kit

namespace veltora::fiscal {

// The tax settings: the regime in force and its history, the first year's choice from a forecast
// turnover, the yearly re-evaluation, identification, the fixed rates and thresholds, and the
// employer CNPS rate.
class FiscalitePage : public QWidget
{
    Q_OBJECT

public:
    explicit FiscalitePage(QWidget *parent = nullptr);

    // Returns m_loaded as is, so it reads false until something sets that flag.
    bool isLoaded() const { return m_loaded; }
    bool isCameroon() const;
    QString subtitleText() const;

    // Section 1.
    kit::AmountField *forecastField() const { return m_forecast; }
    // Each getter returns the stored pointer unchanged, with no check. It is null until that
    // member is assigned, so a caller must not dereference it before the widget exists.
    QRadioButton *liberalYes() const { return m_liberalYes; }
    QPushButton *simplifiedToggle() const { return m_optSimplifie; }
    QCheckBox *cgaBox() const { return m_cga; }
    QPushButton *confirmButton() const { return m_confirm; }
    QLabel *proposalTitle() const { return m_proposalTitle; }
    QLabel *proposalDetails() const { return m_proposalDetails; }
    QWidget *igsOptions() const { return m_igsOptions; }
    QWidget *simplifiedBox() const { return m_simplifiedBox; }
    QWidget *section1() const { return m_section1; }
    QWidget *section2() const { return m_section2; }
    QLabel *section2Title() const { return m_s2Title; }
    QPushButton *stayIgsButton() const { return m_stayIgs; }
    QPushButton *optRealButton() const { return m_optReal; }
    QPushButton *confirmChangeButton() const { return m_confirmChange; }
    QLabel *activeRegime() const { return m_activeRegime; }
    QLabel *historyLabel() const { return m_history; }
    QTableWidget *scaleTable() const { return m_scale; }
    // Identification and rates.
    QLineEdit *niuField() const { return m_niu; }
    QLineEdit *rccmField() const { return m_rccm; }
    QComboBox *officeBox() const { return m_office; }
    QLineEdit *activityField() const { return m_activity; }
    QCheckBox *liberalBox() const { return m_liberal; }
    kit::PercentField *cnpsField() const { return m_cnps; }
    QPushButton *saveButton() const { return m_save; }
    kit::InlineMessage *message() const { return m_message; }
    QLabel *successLine() const { return m_success; }

    // The regime the confirmation would send now.
    QString regimeToSend() const;
    // The body the save would send (the NIU as typed, cleaned).
    QJsonObject saveBody() const;

signals:
    void configLoaded();
    void saved();
    void regimeConfirmed();
    void detectionLoaded();

private:
    // The subtitle defaults to an empty QString, so callers may pass only a title.
    QWidget *card(const QString &title, const QString &subtitle = QString());
    void buildSection0();
    void buildSection1();
    void buildSection2();
    void buildIdentification();
    void buildRates();
    void load();
    void seed(const QJsonObject &config);
    void updateProposal();
    void updateSection0();
    void loadDetection();
    void showDetection(const QJsonObject &d);
    // The turnover is a qint64, a 64-bit integer, so large amounts do not overflow a 32-bit int.
    // The regime is passed as text, and a separate flag controls the IGS details.
    void confirm(int year, const QString &regime, bool withIgsDetails, qint64 turnover);
    void save();

    QVBoxLayout *m_content = nullptr;
    kit::PageHeader *m_header = nullptr;
    QWidget *m_placeholder = nullptr;
    // A default-constructed QJsonObject is empty, so the page holds no configuration until one is
    // stored here.
    QJsonObject m_config;
    // An empty QString until it is assigned. isCameroon() is declared beside it, but its rule is
    // not in this header.
    QString m_companyCountry;
    bool m_loaded = false;
    // Starts false; the header gives no other rule for it.
    bool m_busy = false;
    // Filled from domain::tax::igsBareme() when each page is built. Each instance then holds its
    // own QList, which can be edited without touching the source.
    QList<domain::tax::IgsClass> m_bareme = domain::tax::igsBareme();
    // Empty until detection data is stored here. showDetection() takes such an object as a const
    // reference.
    QJsonObject m_detection;

    QWidget *m_section0 = nullptr;
    QLabel *m_activeRegime = nullptr;
    QLabel *m_liberalLine = nullptr;
    QLabel *m_igsClassLine = nullptr;
    QLabel *m_history = nullptr;

    QWidget *m_section1 = nullptr;
    kit::AmountField *m_forecast = nullptr;
    QRadioButton *m_liberalYes = nullptr;
    QRadioButton *m_liberalNo = nullptr;
    QWidget *m_proposal = nullptr;
    QLabel *m_proposalTitle = nullptr;
    QLabel *m_proposalDetails = nullptr;
    QWidget *m_igsOptions = nullptr;
    QCheckBox *m_cga = nullptr;
    QRadioButton *m_annual = nullptr;
    QRadioButton *m_quarterly = nullptr;
    QWidget *m_simplifiedBox = nullptr;
    QPushButton *m_optSimplifie = nullptr;
    // A plain bool kept apart from the m_optSimplifie button. It starts false, and the header ties
    // it to no checked state of the button.
    bool m_simplifiedTicked = false;
    QPushButton *m_confirm = nullptr;
    QLabel *m_confirmed = nullptr;
    QPushButton *m_scaleToggle = nullptr;
    QTableWidget *m_scale = nullptr;

    QWidget *m_section2 = nullptr;
    QLabel *m_s2Title = nullptr;
    QLabel *m_s2Body = nullptr;
    QPushButton *m_stayIgs = nullptr;
    QPushButton *m_optReal = nullptr;
    QPushButton *m_confirmChange = nullptr;
    // This pointer ends section 2, as m_confirmed ends section 1. Both are labels that start null.
    QLabel *m_s2Done = nullptr;

    QWidget *m_identification = nullptr;
    QLineEdit *m_niu = nullptr;
    QLineEdit *m_rccm = nullptr;
    QComboBox *m_office = nullptr;
    QWidget *m_officeRow = nullptr;
    QLineEdit *m_activity = nullptr;
    QCheckBox *m_liberal = nullptr;
    kit::PercentField *m_cnps = nullptr;
    QPushButton *m_save = nullptr;
    kit::InlineMessage *m_message = nullptr;
    // Starts null, like every other widget pointer on the page.
    QLabel *m_success = nullptr;
};

} // namespace veltora::fiscal
