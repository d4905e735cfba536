// The English texts shown to a person, by string id. The same texts form the string
// table of the DLL's resources (res/strings.rc); the lookup reads this copy so the
// static library and its tests see exactly what the DLL shows.
#pragma once

// The English text of the id; null when the table has no entry.
const wchar_t* StringTableText(int id);
