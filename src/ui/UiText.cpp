#include "ui/UiText.h"
