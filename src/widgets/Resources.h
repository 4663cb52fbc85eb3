#pragma once

namespace zelta::widgets {

// Registers the pictures and icons compiled into the window library. The library is static,
// so its resources are not registered on their own; every window that draws one calls this
// (cheap after the first time).
void initResources();

}  // namespace zelta::widgets
