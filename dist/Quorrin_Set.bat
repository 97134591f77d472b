@REM 選択した文字の基点を指定した位置に変更します（Quorrin・画面なし）
REM #jww
REM #cd
REM #zc
REM #bz
REM #h3
REM #hc 基点を変更する文字を選択してください
REM #c 基点 (0-8, 左下 … 右上)
REM #e
@echo off
if "%~1"=="" goto end
quorrin-flip.exe --set "%~1" JWC_TEMP.TXT
:end
