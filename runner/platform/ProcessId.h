#pragma once

namespace mb::platform {

// The number the system knows this process by.
long processId();

} // namespace mb::platform
