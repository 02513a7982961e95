#pragma once
// Hooks the project database into the frame: "Users' projects browser" asks for the
// access code, then creates the browser (once) and shows it with fresh data.
#include <functional>

namespace tarvik {

class Frame;
class DbPasswordDialog;
class ProjectBrowser;

void installProjects(Frame& frame);

// The whole menu action. runDialog shows the password dialog modally and returns its
// result (tests answer it themselves).
void openProjectBrowser(Frame& frame, const std::function<int(DbPasswordDialog&)>& runDialog = {});
// The kept browser window, or null before the first successful opening.
ProjectBrowser* projectBrowser(Frame& frame);

}  // namespace tarvik
