/*
 * Both frmMain members defined here do nothing, and LoadDictionary ignores the file name it is
 * given.
 */
#include "search/frmMain.h"

void frmMain::LoadDictionaryCommand() {}

void frmMain::LoadDictionary(const std::string& fileName) { (void)fileName; }
