; The Windows installer of Visage, made with Debian's nsis by tools/windows/build:
;   makensis -DVERSION=1.3 -DSTAGE=folder -DICON=visage.ico -DOUTFILE=setup.exe visage.nsi
; Installs for the current user only, without administrator rights, into
; %LOCALAPPDATA%\Programs\Visage, with a Start menu entry and an uninstaller.
; A 64-bit program (the programs it installs are 64-bit too).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Visage"
; "Open with" for the pictures the window reads, for this user only.
!define CLASSES "Software\Classes"
!define APP_KEY "${CLASSES}\Applications\visage.exe"
!define PROGID "Visage.Picture"

; Offers Visage under "Open with" for files ending in `EXT`.
!macro OpenWith EXT
  WriteRegStr HKCU "${APP_KEY}\SupportedTypes" "${EXT}" ""
  WriteRegStr HKCU "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID}" ""
!macroend
; Takes the offer back; the extension's key stays for the other programs.
!macro NoOpenWith EXT
  DeleteRegValue HKCU "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\${EXT}\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "${CLASSES}\${EXT}"
!macroend
; SHCNE_ASSOCCHANGED: Explorer reads the associations again.
!macro AssociationsChanged
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

Name "Visage ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Visage"
InstallDirRegKey HKCU "Software\Visage" "InstallDir"
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Visage"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\visage.exe"
  File "${STAGE}\visage-cli.exe"
  ; Earlier versions shipped dlib's own landmark file.
  Delete "$INSTDIR\shape_predictor_68_face_landmarks.dat"
  File "${STAGE}\shape_predictor_68_face_landmarks.landmarks"
  File "${STAGE}\frontal_face_detector-dlib-*.dat"
  File "${STAGE}\mmod_human_face_detector.dat"
  File "${STAGE}\qt.conf"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\README.txt"
  SetOutPath "$INSTDIR\translations"
  File "${STAGE}\translations\qtbase_zh_CN.qm"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Visage"
  CreateShortcut "$SMPROGRAMS\Visage\Visage.lnk" "$INSTDIR\visage.exe" "" "$INSTDIR\visage.exe" 0
  CreateShortcut "$SMPROGRAMS\Visage\Uninstall Visage.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "Software\Visage" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Visage"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Visage developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\visage.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  ; The path is quoted, the file handed over as one argument.
  WriteRegStr HKCU "${APP_KEY}" "FriendlyAppName" "Visage"
  WriteRegStr HKCU "${APP_KEY}\DefaultIcon" "" '"$INSTDIR\visage.exe",0'
  WriteRegStr HKCU "${APP_KEY}\shell\open\command" "" '"$INSTDIR\visage.exe" "%1"'
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "Visage picture"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" '"$INSTDIR\visage.exe",0'
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open" "FriendlyAppName" "Visage"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\visage.exe" "%1"'
  !insertmacro OpenWith ".bmp"
  !insertmacro OpenWith ".png"
  !insertmacro OpenWith ".jpg"
  !insertmacro OpenWith ".jpeg"
  !insertmacro OpenWith ".webp"
  !insertmacro OpenWith ".heic"
  !insertmacro OpenWith ".heif"
  !insertmacro OpenWith ".avif"
  !insertmacro AssociationsChanged
SectionEnd

; Removes only what the installer put there: the folder goes only when empty,
; so nothing of the user's is lost if it was installed into a folder in use.
Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\visage.exe"
  Delete "$INSTDIR\visage-cli.exe"
  Delete "$INSTDIR\shape_predictor_68_face_landmarks.landmarks"
  Delete "$INSTDIR\frontal_face_detector-dlib-*.dat"
  Delete "$INSTDIR\mmod_human_face_detector.dat"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\translations\qtbase_zh_CN.qm"
  RMDir "$INSTDIR\translations"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Visage\Visage.lnk"
  Delete "$SMPROGRAMS\Visage\Uninstall Visage.lnk"
  RMDir "$SMPROGRAMS\Visage"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Visage"
  !insertmacro NoOpenWith ".bmp"
  !insertmacro NoOpenWith ".png"
  !insertmacro NoOpenWith ".jpg"
  !insertmacro NoOpenWith ".jpeg"
  !insertmacro NoOpenWith ".webp"
  !insertmacro NoOpenWith ".heic"
  !insertmacro NoOpenWith ".heif"
  !insertmacro NoOpenWith ".avif"
  DeleteRegKey HKCU "${APP_KEY}"
  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
  !insertmacro AssociationsChanged
SectionEnd
