#pragma once
// The game's screen modules as the UI manager's screen loading creates them: the twenty rows in their
// loading order (layout file, module kind, the slots its Bind reads, the factory and the steps after
// loading), and the steps around "config.ini". A module not built yet has a row without a factory,
// which the loading skips. client/ installs the rows with setUIScreenRows at start-up.

#include "ui/UIScreenRows.h"

UIScreenRows gameScreenRows();
