@REM 選択した文字に上から順に番号を付けます（Python の例）
REM #jww
REM #cd
REM #zc
REM #bz
REM #h3
REM #hc 番号を付ける文字を選択してください
REM #g1
REM #gn
REM #e
@echo off
py -3 number_texts.py JWC_TEMP.TXT
