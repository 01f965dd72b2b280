/*
 * Hands out CBT_APP_VERSION as a non-owning view, so that text must outlive its users.
 */
#include "Identity.h"

namespace Cbt {

std::string_view app_version() { return CBT_APP_VERSION; }

}
