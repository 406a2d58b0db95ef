#pragma once
namespace openride::nav {

/// Makes the navigation component types known to scene files and templates.
void registerNavComponents();

}  // namespace openride::nav
