#include "app/UiText.h"
