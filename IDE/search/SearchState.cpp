/*
 * Gives every caller the same search state, made on first use.
 */
#include "IDE/search/SearchState.h"

namespace mb {

SearchState& searchState() {
    static SearchState state;
    return state;
}

} // namespace mb
