/*
 * Assigns the working directory in the constructor body, since an inherited field cannot appear in
 * its initialiser list.
 */
#include "support/FolderPlatform.h"

FolderPlatform::FolderPlatform(const std::string& sWorkingDirectory)
{
    m_sWorkingDirectory = sWorkingDirectory;
}
