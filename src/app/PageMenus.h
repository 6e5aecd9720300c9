#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>

// Each page builds its own main menu; its menus and separators carry the names the layout gave
// them, by which the tests (and anyone auditing the windows) find them.

inline QMenu *addNamedMenu(QMenuBar *bar, const char *name, const QString &title)
{
    QMenu *menu = bar->addMenu(title);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

inline void addNamedSeparator(QMenu *menu, const char *name)
{
    menu->addSeparator()->setObjectName(QLatin1String(name));
}
