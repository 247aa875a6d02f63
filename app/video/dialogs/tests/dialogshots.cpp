// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogshots.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace Mq::App::Video::Testing {

void SaveShot(QWidget &widget, const QString &name)
{
    // An unset or empty variable turns every call into a no-op, so tests may call this
    // unconditionally.
    const QString folder = qEnvironmentVariable("MQ_DIALOG_SHOTS");
    if (folder.isEmpty())
        return;
    // mkpath also creates any missing parent folders; neither it nor save reports failure here.
    QDir().mkpath(folder);
    widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace Mq::App::Video::Testing
