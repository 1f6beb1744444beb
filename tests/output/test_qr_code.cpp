/*
 * Checks the QR encoder from the outside. Each generated image is scaled up, saved as PNG and read
 * back with the zbarimg tool, whose raw output must equal the encoded text; these rows are skipped
 * when the tool is not installed. Other slots inspect pixels directly: every module must be a
 * solid square at a whole-pixel scale, with a white border of at least one module. When the
 * requested width is too small, the image falls back to one pixel per module, and empty text gives
 * an empty data URL.
 */
#include "client/frame/output/qr_code.h"
#include "tests/output/pdf_tools.h"

#include <QBuffer>
#include <QTest>

using namespace veltora::output;
using namespace veltora::output::testing;

class TestQrCode : public QObject
{
    Q_OBJECT

private slots:
    void decodesBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("invoice") << QStringLiteral("FACTURE FA-2026-0042\nClient : Société Étoile SARL\nMontant TTC : 1 192 500 F CFA\nÉchéance : 15/04/2026")
                                 << 96;
        QTest::newRow("short") << QStringLiteral("BL-2026-0007") << 96;
        QTest::newRow("wide") << QStringLiteral("Réception RC-2026-0003 — 25 articles") << 300;
    }

    void decodesBack()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        if (!haveTool(QStringLiteral("zbarimg")))
            QSKIP("zbar-tools missing");
        const QrCode code = QrCode::encode(text);
        QVERIFY(!code.isNull());
        const QImage img = code.image(width);
        QCOMPARE(img.width(), width);
        QCOMPARE(img.height(), width);
        // zbar wants some room around tiny images; scaling by a whole factor keeps modules square.
        const QImage big = img.scaled(img.width() * 3, img.height() * 3);
        // The enlarged copy is encoded to PNG in memory, and only that copy is given to zbarimg;
        // the unscaled code.png(width) output is just written and checked to exist.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        big.save(&buffer, "PNG");
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("qr-%1.png").arg(QTest::currentDataTag()), code.png(width));
        const QString bigPath = writeFile(dir, QStringLiteral("qr-big-%1.png").arg(QTest::currentDataTag()), png);
        int exit = -1;
        // --raw prints only the payload and -q silences the summary, so the output equals the text
        // once one trailing newline is removed.
        const QString out = toolOutput(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), bigPath}, &exit);
        QCOMPARE(exit, 0);
        QCOMPARE(out.chopped(out.endsWith(u'\n') ? 1 : 0), text);
        QVERIFY(QFile::exists(path));
    }

    // Modules are whole squares of pixels and the white border is at least one module.
    void sharpModulesAndQuietZone()
    {
        const QrCode code = QrCode::encode(QStringLiteral("FACTURE FA-2026-0042"));
        // The symbol plus one quiet module on each side gives n. For example, a 25-module symbol
        // gives n = 27, a scale of 96 / 27 = 3 and an offset of (96 - 75) / 2 = 10 pixels, which
        // is at least one module.
        const int n = code.size() + 2;
        const int scale = QrCode::scaleFor(n, 96);
        QCOMPARE(scale, 96 / n);
        const QImage img = code.image(96);
        const int offset = (96 - code.size() * scale) / 2;
        QVERIFY(offset >= scale);
        for (int row = 0; row < code.size(); ++row) {
            for (int col = 0; col < code.size(); ++col) {
                const uchar expected = code.dark(row, col) ? 0 : 255;
                // Sampling the top-left, bottom-right and top-right pixel of every module catches
                // a fractional scale, whose module edges would shift or blur.
                for (const auto &[dy, dx] : {std::pair{0, 0}, {scale - 1, scale - 1}, {0, scale - 1}}) {
                    const QRgb px = img.pixel(offset + col * scale + dx, offset + row * scale + dy);
                    QCOMPARE(uchar(qGray(px)), expected);
                }
            }
        }
        // The pixel row just above the symbol and the column just left of it must be white across
        // the whole image.
        for (int i = 0; i < 96; ++i) {
            QCOMPARE(qGray(img.pixel(i, offset - 1)), 255);
            QCOMPARE(qGray(img.pixel(offset - 1, i)), 255);
        }
        // The finder pattern's corner is dark.
        QVERIFY(code.dark(0, 0));
    }

    void largeTextKeepsOnePixelPerModule()
    {
        // 900 characters force a symbol wider than 96 pixels with its border. The image then comes
        // out wider than asked, at one pixel per module, rather than shrinking modules below a
        // pixel.
        const QrCode code = QrCode::encode(QString(900, u'x'));
        QVERIFY(code.size() + 2 > 96);
        const QImage img = code.image(96);
        QCOMPARE(img.width(), code.size() + 2);
    }

    void dataUrl()
    {
        // Every PNG starts with the same signature bytes, whose Base64 form begins with iVBOR.
        // Empty text yields a null code and therefore an empty URL.
        QVERIFY(QrCode::encode(QStringLiteral("x")).dataUrl().startsWith(QStringLiteral("data:image/png;base64,iVBOR")));
        QVERIFY(QrCode::encode(QString()).dataUrl().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestQrCode)
#include "test_qr_code.moc"
