#pragma once

#include <QString>

#include "web/Html.h"
#include "web/WebRequest.h"

// The page handlers, grouped by what the user does. Each one checks the user's rights, data
// scope and standing on the thing asked for by calling the operations the desktop calls.
namespace zelta::web::pages {

// The frame of a page for the logged-in user.
html::Frame frame(const WebRequest& r, const QString& title);

void loginForm(WebRequest& r);
void loginPost(WebRequest& r);
void logout(WebRequest& r);
void passwordForm(WebRequest& r);
void passwordPost(WebRequest& r);

void worklist(WebRequest& r);

void selfForm(WebRequest& r);
void selfPost(WebRequest& r);

void mainForm(WebRequest& r);
void mainPost(WebRequest& r);
void notesForm(WebRequest& r);
void notesPost(WebRequest& r);
void correctionForm(WebRequest& r);
void correctionPost(WebRequest& r);

void results(WebRequest& r);
void resultObject(WebRequest& r);
void payslip(WebRequest& r);


}  // namespace zelta::web::pages
