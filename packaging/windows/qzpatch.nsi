; The Windows installer of QzPatch: the program folder into Program Files, start-menu entries for the
; builder and its help, the project type .QzPatchStd registered with the shell, and an uninstaller
; that removes exactly what this installer wrote (the user's projects and patch programs live under
; the user's documents and stay). "/S" installs and uninstalls without a window.
; makensis -DVERSION=1.1.160 -DDIST=<build/dist-win> -DOUTFILE=<Setup.exe> [-DICON=<qzpatchstd.ico>] qzpatch.nsi
; The programs are 64-bit, and so is the installer (no 32-bit layer needed to run it).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "QzPatch Standard"
!define PUBLISHER "Olvenar"
!define FOLDER "QzPatch"
!define DOCTYPE "QzPatchStd.Document"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QzPatch"
!define HELP_ARGS '/titel "QzPatch Standard - Online-Hilfe" /chmfile "$INSTDIR\QzPatcher.chm" /htmlfile hilfe.html /startfile hilfe.html'

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${FOLDER}"
InstallDirRegKey HKLM "Software\${PUBLISHER}\${FOLDER}" "InstallDir"
!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1031 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1031 "FileDescription" "Installation von ${PRODUCT}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "${PUBLISHER}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "QzPatch Standard"
  SetOutPath "$INSTDIR"
  File "${DIST}/QzPatchStd.exe"
  File "${DIST}/QzUtil.dll"
  File "${DIST}/QzPatch.exe"
  File "${DIST}/QzPatcher.chm"
  File "${DIST}/qzdelta.exe"
  SetOutPath "$INSTDIR\Tools"
  File "${DIST}/Tools/Vistrel.exe"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Deinstallieren.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\QzPatchStd.exe" "" "$INSTDIR\QzPatchStd.exe" 0
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} - Hilfe.lnk" "$INSTDIR\Tools\Vistrel.exe" '${HELP_ARGS}' \
    "$INSTDIR\Tools\Vistrel.exe" 0
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT} deinstallieren.lnk" "$INSTDIR\Deinstallieren.exe"

  ; The project type: a double-click on a .QzPatchStd file opens it in the builder.
  WriteRegStr HKLM "Software\Classes\.QzPatchStd" "" "${DOCTYPE}"
  WriteRegStr HKLM "Software\Classes\${DOCTYPE}" "" "QzPatchStd Document"
  WriteRegStr HKLM "Software\Classes\${DOCTYPE}\DefaultIcon" "" "$INSTDIR\QzPatchStd.exe,0"
  WriteRegStr HKLM "Software\Classes\${DOCTYPE}\shell\open\command" "" '"$INSTDIR\QzPatchStd.exe" "%1"'

  WriteRegStr HKLM "Software\${PUBLISHER}\${FOLDER}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\QzPatchStd.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Deinstallieren.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Deinstallieren.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; Explorer shows the new type's icon at once (SHCNE_ASSOCCHANGED).
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\QzPatchStd.exe"
  Delete "$INSTDIR\QzUtil.dll"
  Delete "$INSTDIR\QzPatch.exe"
  Delete "$INSTDIR\QzPatcher.chm"
  Delete "$INSTDIR\qzdelta.exe"
  Delete "$INSTDIR\Tools\Vistrel.exe"
  Delete "$INSTDIR\Deinstallieren.exe"
  ; Only when empty: what a user put there stays, and with it the folder.
  RMDir "$INSTDIR\Tools"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} - Hilfe.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} deinstallieren.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"

  ; The extension only while it still leads to this program's type.
  ReadRegStr $0 HKLM "Software\Classes\.QzPatchStd" ""
  StrCmp $0 "${DOCTYPE}" 0 +2
    DeleteRegKey HKLM "Software\Classes\.QzPatchStd"
  DeleteRegKey HKLM "Software\Classes\${DOCTYPE}"
  DeleteRegKey HKLM "Software\${PUBLISHER}\${FOLDER}"
  DeleteRegKey /ifempty HKLM "Software\${PUBLISHER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
