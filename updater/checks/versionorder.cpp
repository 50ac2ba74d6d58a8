#include "versionorder.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool isDottedNumbers(const QString &version)
{
    static const QRegularExpression dotted(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return dotted.match(version).hasMatch();
}

// Compares two fields of decimal digits by value, however long they are.
int compareNumbers(QString a, QString b)
{
    while (a.size() > 1 && a.startsWith(QLatin1Char('0')))
        a.remove(0, 1);
    while (b.size() > 1 && b.startsWith(QLatin1Char('0')))
        b.remove(0, 1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    if (!isDottedNumbers(a) || !isDottedNumbers(b))
        return a.compare(b);
    const QStringList fieldsA = a.split(QLatin1Char('.'));
    const QStringList fieldsB = b.split(QLatin1Char('.'));
    const QString zero = QStringLiteral("0");
    for (int i = 0; i < qMax(fieldsA.size(), fieldsB.size()); ++i) {
        const int order = compareNumbers(fieldsA.value(i, zero), fieldsB.value(i, zero));
        if (order != 0)
            return order;
    }
    return 0;
}

bool isNewerVersion(const QString &release, const QString &installed)
{
    // The installed version is read from the program file; taking it through
    // Latin-1 keeps the text comparison exactly as it always was.
    return compareVersions(release, QString::fromLatin1(installed.toLatin1())) > 0;
}
