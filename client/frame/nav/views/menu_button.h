#pragma once

#include <QPushButton>

namespace veltora::frame {

// A menu entry: its symbol in a fixed column so that labels line up whatever the symbol's
// width (emoji and plain symbols differ), the label after it, cut with "…" when too long.
class MenuButton : public QPushButton
{
public:
    static constexpr int kIconColumn = 24;

    MenuButton(const QString &icon, const QString &label, QWidget *parent = nullptr);
    QString icon() const { return m_icon; }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_label;
};

} // namespace veltora::frame
