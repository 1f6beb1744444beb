#pragma once

#include "client/fiscal/form_frame/tax_pdf.h"

#include <QWidget>

class QLabel;

namespace veltora::fiscal {

// The administration's header block on screen: green band, flag, titles and emblem, the offices
// row, the NIU row when set, the title bar and the optional subtitle.
class TaxFormHeaderWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TaxFormHeaderWidget(const TaxFormHeader &header, QWidget *parent = nullptr);
    void setHeader(const TaxFormHeader &header);
    const TaxFormHeader &header() const { return m_header; }

    // The texts as the user reads them, for checks.
    QString officeText() const;
    QString niuText() const;      // empty when no NIU row shows
    QString subtitleText() const; // empty when no subtitle row shows

private:
    void rebuild();

    TaxFormHeader m_header;
    QLabel *m_dge = nullptr;
    QLabel *m_office = nullptr;
    QWidget *m_niuRow = nullptr;
    QLabel *m_niu = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_ref = nullptr;
};

// The flag, drawn as three bands and a star.
class FlagWidget : public QWidget
{
public:
    explicit FlagWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The emblem: a shield in the national colours.
class EmblemWidget : public QWidget
{
public:
    explicit EmblemWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace veltora::fiscal
