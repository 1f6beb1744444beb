#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

namespace veltora::output {

// A QR code of a text: error correction M, byte mode (UTF-8), black modules on white,
// a quiet zone of one module around it.
class QrCode
{
public:
    static constexpr int kQuietZone = 1;
    static constexpr int kDefaultWidth = 96;

    QrCode() = default;
    static QrCode encode(const QString &text);

    bool isNull() const { return m_size == 0; }
    // Modules per side, quiet zone excluded.
    int size() const { return m_size; }
    bool dark(int row, int col) const { return m_modules[row * m_size + col]; }

    // Pixels per module for an image about `width` pixels wide: a whole number, at least 1,
    // so that every module stays a sharp square.
    static int scaleFor(int modulesWithQuietZone, int width);

    // The image, exactly `width` pixels square when it fits (else the smallest whole-pixel
    // size), the code centred so the white border is never narrower than the quiet zone.
    QImage image(int width = kDefaultWidth) const;
    QByteArray png(int width = kDefaultWidth) const;
    // "data:image/png;base64,…"; empty when the text cannot be encoded.
    QString dataUrl(int width = kDefaultWidth) const;

private:
    int m_size = 0;
    QVector<bool> m_modules;
};

} // namespace veltora::output
