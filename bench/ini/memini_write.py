import configparser

ini = configparser.ConfigParser(interpolation=None)
ini.add_section('Section')
for i in range(@N@):
    ini.set('Section', 'Key' + str(i), str(i * 7))
keys = ini.options('Section')
print(str(len(keys)) + ' ' + keys[-1] + ' ' + ini.get('Section', 'key' + str(@N@ // 2), fallback='?'))
