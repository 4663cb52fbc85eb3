#pragma once

#include <QString>

namespace zelta::web::html {

// Every text that goes into a page passes through here: & < > " ' become entities.
QString esc(const QString& text);

// The frame of every page: title, the stylesheet and script of our own, the bar with the
// user's name and the menu (when someone is logged in), a message line, the body.
struct Frame {
    QString title;
    QString userName;      // empty: no menu (login page)
    QString csrf;          // for the logout form
    QString error;         // shown in red above the body
    QString info;          // shown in green above the body
    bool menu = true;      // false while a password must be changed
};
QString page(const Frame& frame, const QString& body);

// A hidden field holding the session's CSRF token.
QString csrfField(const QString& csrf);

}  // namespace zelta::web::html
