#pragma once
// The tuning window's edits without widgets: the table of field formats an
// edit's tag selects, and which edits take the shared handling (select all
// on the entering click, the key filter, the canonical form on leaving).
#include <QStringView>

#include "common/FrmtVal.h"

namespace tavi::wiz {

// The field format of tag i (0..35), or null for any other tag.
const SFrmtVal* FrmtEdit(int tag);

// The edits whose entering click selects all their text (the record number
// field's click places the caret).
bool SelAllOnClick(QStringView name);
// The edits whose typed characters are checked against their format.
bool KeyFiltered(QStringView name);
// The edits rewritten in canonical form when left.
bool ReFrmtOnExit(QStringView name);

}  // namespace tavi::wiz
