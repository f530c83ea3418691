#pragma once

class frmMainForm;

// The three places of the file heading and the file list, by the number of drop-down lists
// shown above them.
void ApplyNoChapterLayout(frmMainForm& f);
void ApplyChapterLayout(frmMainForm& f);
void ApplySubChapterLayout(frmMainForm& f);
