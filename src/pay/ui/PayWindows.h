#pragma once

namespace zelta::pay {

// Registers the pay setup windows with the main window: pay levels (action 14, modal), account
// sets (action 15) and account set membership (action 16), both child windows.
void registerPayWindows();

}  // namespace zelta::pay
