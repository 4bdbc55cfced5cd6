#pragma once
// Menus addressed by a path of captions ("&Tools/&Atoms"), made on first use.

#include <QMap>
#include <QMenu>
#include <QStringList>

// The menu at path in menus, made with its parents when missing; a new top-level menu is
// owned by owner and takes its caption without a leading '@' (the mark of a pop-up).
inline QMenu* MenuAtPath(QMap<QString, QMenu*>& menus, const QString& path, QWidget* owner) {
  QString sofar;
  QMenu* parent = nullptr;
  for (const QString& part : path.split('/')) {
    sofar = sofar.isEmpty() ? part : sofar + "/" + part;
    if (!menus.contains(sofar))
      menus[sofar] =
          parent ? parent->addMenu(part) : new QMenu(part.startsWith('@') ? part.mid(1) : part, owner);
    parent = menus[sofar];
  }
  return parent;
}
