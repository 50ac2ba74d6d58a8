#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records every log line written while it lives, with debug output switched
// on for every category (the toolkit's own included), and restores the
// previous handler when it goes.
class DebugLog
{
public:
    DebugLog()
    {
        recorded().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        previous = qInstallMessageHandler(&DebugLog::record);
    }
    ~DebugLog() { qInstallMessageHandler(previous); }
    DebugLog(const DebugLog &) = delete;
    DebugLog &operator=(const DebugLog &) = delete;

    QStringList lines() const { return recorded(); }
    QString text() const { return recorded().join(QLatin1Char('\n')); }
    int count(const QString &part) const { return text().count(part); }

private:
    static QStringList &recorded()
    {
        static QStringList lines;
        return lines;
    }
    static void record(QtMsgType, const QMessageLogContext &, const QString &message) { recorded() << message; }

    QtMessageHandler previous = nullptr;
};
