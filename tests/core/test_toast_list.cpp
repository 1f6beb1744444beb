/*
 * Checks ToastList: toasts kept in order of addition with Info and 4000 ms as defaults, each
 * removed by its own timer, distinct ids, and removal by id that tolerates a second call. It also
 * checks the sign for each kind and the translations lookup, which returns an unknown key
 * unchanged and gives "fr" in both language cases shown.
 */
#include "client/core/toast_list.h"
#include "client/core/translations.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltora::core;

class TestToastList : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAndRemoval()
    {
        ToastList list;
        const QString a = list.add("Enregistré");
        QCOMPARE(list.toasts().size(), 1);
        QCOMPARE(list.toasts().first().kind, ToastKind::Info);
        QCOMPARE(list.toasts().first().durationMs, 4000);
        // A 30 ms duration lets b expire within the QTRY wait while a, at 4000 ms, stays.
        const QString b = list.add("Échec", ToastKind::Error, 30);
        QVERIFY(a != b);
        QCOMPARE(list.toasts().last().message, QString("Échec")); // newest last
        QTRY_COMPARE(list.toasts().size(), 1);                     // b removed by its own timer
        QCOMPARE(list.toasts().first().id, a);
        list.remove(a);
        QVERIFY(list.toasts().isEmpty());
        list.remove(a); // closing twice is harmless
    }

    void signs()
    {
        QCOMPARE(ToastList::sign(ToastKind::Success), QString("✓"));
        QCOMPARE(ToastList::sign(ToastKind::Error), QString("✕"));
        QCOMPARE(ToastList::sign(ToastKind::Warning), QString("⚠"));
        QCOMPARE(ToastList::sign(ToastKind::Info), QString("ℹ"));
    }

    void translations()
    {
        QCOMPARE(translations::text("common.or"), QString("ou"));
        QCOMPARE(translations::text("auth.login"), QString("Se connecter"));
        QCOMPARE(translations::text("errors.fiscalYearClosed"), QString("Exercice clôturé — modifications interdites"));
        QCOMPARE(translations::text("common.nope"), QString("common.nope"));
        // With no saved choice and an English and German system list, the expected language is
        // still French.
        QCOMPARE(translations::detectLanguage("", {"en-US", "de"}), QString("fr"));
        QCOMPARE(translations::detectLanguage("fr", {}), QString("fr"));
    }
};

QTEST_GUILESS_MAIN(TestToastList)
#include "test_toast_list.moc"
