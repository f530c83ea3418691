/*
 * Moves the file heading and list together: the heading stays 16 above the list, whose height
 * shrinks from 243 to 199 to 146 as it moves down.
 */
#include "browse/Layouts.h"

#include "forms/frmMainForm.h"

namespace {
void Place(frmMainForm& f, int headingTop, int listTop, int listHeight) {
    f.lblFileHeading->SetTop(headingTop);
    f.flbFileList->SetTop(listTop);
    f.flbFileList->SetHeight(listHeight);
}
} // namespace

void ApplyNoChapterLayout(frmMainForm& f) {
    Place(f, 184, 200, 243);
}
void ApplyChapterLayout(frmMainForm& f) {
    Place(f, 232, 248, 199);
}
void ApplySubChapterLayout(frmMainForm& f) {
    Place(f, 272, 288, 146);
}
