// The window's own texts that the whole-update tests look for.
#pragma once

#include <QMessageBox>
#include <QString>

inline const QString InitialStatus = QStringLiteral("状态：正在解析配置文件...");
inline const QString CompletionStatus = QStringLiteral("状态：更新完成");
inline const QString InitialBanner = QStringLiteral("Tavro软件正在更新，请稍候...");
inline const QString CompletionBanner = QStringLiteral("升级成功，欢迎使用！");
inline const QString ErrorTitle = QStringLiteral("错误");
inline const QString TimeOutText = QStringLiteral("下载超时！网络错误或服务器繁忙！");
// The icon's enum value as decimal text ("3" for QMessageBox::Critical), so that an icon can be
// compared as a string, just like the titles and messages above.
inline const QString CriticalIcon = QString::number(QMessageBox::Critical);
