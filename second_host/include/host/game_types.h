#pragma once

// FString, TArray and the game's classes.
#include "host/engine.h"
