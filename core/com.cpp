/*
 * Defines the one shared subsystem registry, its entries null before any constructor runs.
 */
#include "core/com.h"

TRegistry Registry;
