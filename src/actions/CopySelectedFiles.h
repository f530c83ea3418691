#pragma once

#include <string>

class FileListControl;
class QWidget;
class frmMainForm;

// The source list of the copy: for each selected file of the list, in list order, the list's
// folder, "/", the file's name and a NUL; then one more NUL.
std::string SelectedFilesList(const FileListControl& list);

// Copies every selected file of the file list into destination (a folder path without NULs) in
// one copy operation, whose windows owner owns.
void CopySelectedFiles(frmMainForm& f, const std::string& destination, QWidget* owner);
