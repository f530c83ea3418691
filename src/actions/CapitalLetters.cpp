/*
 * Capitalizes through QString, so letters beyond ASCII are turned too.
 */
#include "actions/CapitalLetters.h"

#include "system/DisplayText.h"

#include <QString>

std::string CapitalLetters(const std::string& name) {
    return QString::fromStdString(DisplayText(name)).toUpper().toStdString();
}
