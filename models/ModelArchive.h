#pragma once
// The game archive that the model loaders read their archive entries from: the engine's game archive
// ("archive.dat", g_pGameArchive), unless a test has set another one.

class CArchiveFile;

// A test's own archive in place of the game archive; null gives the game archive back.
void setModelArchive(CArchiveFile* archive);
// The archive set by a test, else g_pGameArchive (null until start-up opened it).
CArchiveFile* getModelArchive();
