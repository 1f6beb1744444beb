/*
 * Encodes a text into a QR symbol through libqrencode and renders it as a grayscale image, PNG
 * bytes or a data URL. encode() copies each module's dark bit into a flat row-major vector of size
 * × size entries. Each output builds on the one before: image() reads that vector, png() encodes
 * image(), and dataUrl() wraps png(). An empty or unencodable text gives a null code, and then
 * every later stage returns an empty result.
 */
#include "client/frame/output/qr_code.h"

#include <QBuffer>
#include <qrencode.h>

namespace veltora::output {

QrCode QrCode::encode(const QString &text)
{
    QrCode code;
    const QByteArray utf8 = text.toUtf8();
    // An empty text leaves the code null (size 0).
    if (utf8.isEmpty())
        return code;
    // Texts with accents announce UTF-8 (ECI 26) so that readers do not guess another code page.
    bool ascii = true;
    // Any byte at 0x80 or above marks non-ASCII UTF-8, which adds the ECI header below.
    for (const char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Version 0 lets the library choose the smallest version that holds the data at level M.
    QRinput *input = QRinput_new2(0, QR_ECLEVEL_M);
    if (!input)
        return code;
    // If either append fails, the input is freed and a null code is returned.
    if ((!ascii && QRinput_appendECIheader(input, 26) != 0)
        || QRinput_append(input, QR_MODE_8, int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData())) != 0) {
        QRinput_free(input);
        return code;
    }
    QRcode *qr = QRcode_encodeInput(input);
    QRinput_free(input);
    if (!qr)
        return code;
    code.m_size = qr->width;
    code.m_modules.resize(qsizetype(qr->width) * qr->width);
    for (int i = 0; i < qr->width * qr->width; ++i)
        code.m_modules[i] = (qr->data[i] & 1) != 0;
    QRcode_free(qr);
    return code;
}

int QrCode::scaleFor(int modulesWithQuietZone, int width)
{
    if (modulesWithQuietZone <= 0)
        return 1;
    return std::max(1, width / modulesWithQuietZone);
}

QImage QrCode::image(int width) const
{
    if (isNull())
        return {};
    // For a 21-module code, n is 23; at width 96 the scale is 96 / 23 = 4, the code covers 84
    // pixels, side stays 96 and the offset is (96 - 84) / 2 = 6, wider than the 4-pixel quiet
    // zone.
    const int n = m_size + 2 * kQuietZone;
    const int scale = scaleFor(n, width);
    // When width is below n, the scale is 1 and the image grows to n pixels; for example, width 10
    // with n 23 gives a 23-pixel image, so the quiet zone still fits.
    const int side = std::max(width, n * scale);
    const int offset = (side - m_size * scale) / 2;
    QImage img(side, side, QImage::Format_Grayscale8);
    img.fill(255);
    for (int row = 0; row < m_size; ++row) {
        for (int col = 0; col < m_size; ++col) {
            if (!dark(row, col))
                continue;
            for (int y = 0; y < scale; ++y) {
                uchar *line = img.scanLine(offset + row * scale + y);
                std::fill_n(line + offset + col * scale, scale, uchar(0));
            }
        }
    }
    return img;
}

QByteArray QrCode::png(int width) const
{
    const QImage img = image(width);
    if (img.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

QString QrCode::dataUrl(int width) const
{
    const QByteArray bytes = png(width);
    if (bytes.isEmpty())
        return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace veltora::output
