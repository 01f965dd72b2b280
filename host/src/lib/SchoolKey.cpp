/*
 * Returns the value the CBT_SCHOOL_PUBLIC_KEY macro had at compile time.
 */
#include "AnswerFile.h"

namespace Cbt {

std::string_view school_public_key_setting()
{
    return CBT_SCHOOL_PUBLIC_KEY;
}

}
